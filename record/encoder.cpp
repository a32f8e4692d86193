/*
 * Turns painted pictures and mixed sound into a clip file through FFmpeg, with the slow work on
 * one worker thread. open builds the container, encoders and colour converter, then starts the
 * worker; addFrame and addAudio copy their input into a short queue, and work takes the tasks out
 * in order and runs the matching encode method. The mutex guards the queue, the spare buffers and
 * the stop and failure flags, while the encoding itself runs unlocked. open must succeed before
 * anything is added or finished; abandon, which the destructor calls too, can end it at any point.
 */
#include "record/encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "record/cue_mix.h"

namespace kd::record {

std::string avError(int e) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(e, buf, sizeof buf);
    return buf;
}

// The render hands pictures and sound to a worker that converts colour,
// encodes and writes, in the order given, while the next frame is painted.
struct Encoder::Task {
    // Frame uses pixels and stride, Audio uses samples, and Finish carries no data.
    enum Kind { Frame, Audio, Finish } kind = Frame;
    std::vector<std::uint8_t> pixels;
    int stride = 0;
    std::vector<float> samples;
};

struct Encoder::State {
    AVFormatContext* out = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    SwsContext* sws = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    // The next picture's pts: the video time base is one frame, so counting frames is enough.
    std::int64_t frames = 0;
    std::int64_t samples = 0;        // sample frames sent to the audio encoder
    std::vector<float> pending;      // interleaved, less than one encoder frame
    bool headerWritten = false;
    bool planarAudio = true;

    std::thread worker;
    std::mutex m;
    // Serves both directions, the worker waiting for a task and the caller waiting for room, so
    // each change wakes all waiters.
    std::condition_variable changed;
    std::deque<Task> tasks;
    std::vector<std::vector<std::uint8_t>> spare;  // pixel buffers for reuse
    bool failed = false;
    // Also set after a normal end, so stop alone doesn't mean failure; failed does.
    bool stop = false;
    std::string error;

    // The worker is joined first because it uses the FFmpeg objects freed below. Those free calls
    // accept null, so a state that open left half built can be destroyed as well.
    ~State() {
        {
            std::lock_guard lock(m);
            stop = true;
        }
        changed.notify_all();
        if (worker.joinable()) worker.join();
        sws_freeContext(sws);
        av_frame_free(&picture);
        av_frame_free(&sound);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (out) {
            // Null once encodeEnd has closed the file, so it isn't closed twice.
            if (out->pb) avio_closep(&out->pb);
            avformat_free_context(out);
        }
    }
};

Encoder::Encoder() = default;
Encoder::~Encoder() { abandon(); }

bool Encoder::open(const std::string& path, const EncoderSettings& set) {
    s_ = std::make_unique<State>();
    State& s = *s_;
    // A negative e adds FFmpeg's reason to the message; without one, `what` stands alone.
    auto fail = [&](const std::string& what, int e = 0) {
        error_ = e < 0 ? what + ": " + avError(e) : what;
        return false;
    };
    const bool mp4 = set.container == Container::Mp4;
    const std::string url = "file:" + path;  // never a protocol, whatever the name holds
    if (int e = avformat_alloc_output_context2(&s.out, nullptr, mp4 ? "mp4" : "webm", url.c_str()); e < 0)
        return fail("cannot make the container", e);
    // No random track ids, no library version: the same clip, the same bytes.
    s.out->flags |= AVFMT_FLAG_BITEXACT;
    if (!set.title.empty()) av_dict_set(&s.out->metadata, "title", set.title.c_str(), 0);
    if (!set.description.empty()) av_dict_set(&s.out->metadata, "description", set.description.c_str(), 0);
    // MP4 wants the codec headers in the container, not in the stream. The encoders produce them
    // while opening, so the flag must be set before avcodec_open2.
    const bool globalHeader = (s.out->oformat->flags & AVFMT_GLOBALHEADER) != 0;

    // Video.
    const AVCodec* vc = avcodec_find_encoder_by_name(mp4 ? "libx264" : "libvpx-vp9");
    if (!vc) return fail(std::string("FFmpeg has no ") + (mp4 ? "libx264" : "libvpx-vp9") + " encoder");
    s.video = avcodec_alloc_context3(vc);
    AVCodecContext& v = *s.video;
    v.width = codedWidth(set.width, set.container);
    v.height = set.height;
    v.time_base = {1, set.fps};
    v.framerate = {set.fps, 1};
    v.pix_fmt = AV_PIX_FMT_YUV420P;
    // A keyframe at least every two seconds, which bounds how far a seek has to decode: 120 frames
    // at 60 fps.
    v.gop_size = set.fps * 2;
    v.thread_count = 0;  // as many as there are cores
    // The picture is sRGB; its YUV is BT.709 in limited range, and says so.
    v.color_range = AVCOL_RANGE_MPEG;
    v.colorspace = AVCOL_SPC_BT709;
    v.color_primaries = AVCOL_PRI_BT709;
    v.color_trc = AVCOL_TRC_BT709;
    if (globalHeader) v.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (mp4) {
        // Flat colours and fine text: a low CRF keeps them clean; "veryfast"
        // keeps the render several times faster than real time.
        av_opt_set(v.priv_data, "preset", "superfast", 0);
        av_opt_set(v.priv_data, "crf", "16", 0);
        av_opt_set(v.priv_data, "profile", "high", 0);
    } else {
        // With libvpx, a zero bit rate makes crf a pure quality target instead of a limit within a
        // bit rate.
        v.bit_rate = 0;
        av_opt_set(v.priv_data, "crf", "24", 0);
        av_opt_set(v.priv_data, "deadline", "realtime", 0);
        av_opt_set(v.priv_data, "cpu-used", "8", 0);
        // Threads over tile columns only: with row-based threading the bytes
        // depend on how many threads encode (one core and two gave different
        // files); over tiles they do not, and a clip is the same bytes each time.
        av_opt_set(v.priv_data, "row-mt", "0", 0);
        av_opt_set(v.priv_data, "tile-columns", "2", 0);
    }
    if (int e = avcodec_open2(s.video, vc, nullptr); e < 0) return fail("cannot open the video encoder", e);
    s.videoStream = avformat_new_stream(s.out, nullptr);
    // Copied only after the encoder is open, since the codec headers exist from then on.
    avcodec_parameters_from_context(s.videoStream->codecpar, s.video);
    s.videoStream->time_base = v.time_base;
    s.videoStream->avg_frame_rate = v.framerate;

    s.picture = av_frame_alloc();
    s.picture->format = v.pix_fmt;
    s.picture->width = v.width;
    s.picture->height = v.height;
    if (int e = av_frame_get_buffer(s.picture, 0); e < 0) return fail("out of memory", e);
    // The planes' padding past the picture is read by the encoder too: zeros,
    // not whatever the heap held, or the bytes would differ between runs.
    for (int i = 0; i < 3; ++i)
        std::memset(s.picture->data[i], 0, std::size_t(s.picture->linesize[i]) * std::size_t(i ? (v.height + 1) / 2 : v.height));
    // Input and output have the same size, so only the pixel format and colours change.
    s.sws = sws_getContext(v.width, v.height, AV_PIX_FMT_RGB32, v.width, v.height, AV_PIX_FMT_YUV420P,
                           SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!s.sws) return fail("cannot convert pictures to YUV");
    // Full-range RGB in (1), limited-range BT.709 out (0), to match the tags set on the encoder;
    // swscale's default matrix is another one and would shift the colours. 1 << 16 is 1.0 in fixed
    // point, for contrast and saturation.
    sws_setColorspaceDetails(s.sws, sws_getCoefficients(SWS_CS_ITU709), 1, sws_getCoefficients(SWS_CS_ITU709), 0, 0,
                             1 << 16, 1 << 16);

    // Audio.
    if (set.audio) {
        const AVCodec* ac = avcodec_find_encoder_by_name(mp4 ? "aac" : "libopus");
        if (!ac) return fail(std::string("FFmpeg has no ") + (mp4 ? "aac" : "libopus") + " encoder");
        s.audio = avcodec_alloc_context3(ac);
        AVCodecContext& a = *s.audio;
        a.sample_rate = kSampleRate;
        av_channel_layout_default(&a.ch_layout, kAudioChannels);
        a.time_base = {1, kSampleRate};
        a.bit_rate = mp4 ? 160000 : 128000;
        a.sample_fmt = AV_SAMPLE_FMT_NONE;
        // The first float format the encoder lists wins, planar or interleaved; sendAudio lays the
        // samples out to suit.
        for (const AVSampleFormat* f = ac->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f)
            if (*f == AV_SAMPLE_FMT_FLTP || *f == AV_SAMPLE_FMT_FLT) {
                a.sample_fmt = *f;
                break;
            }
        if (a.sample_fmt == AV_SAMPLE_FMT_NONE) return fail("the audio encoder takes no float samples");
        s.planarAudio = a.sample_fmt == AV_SAMPLE_FMT_FLTP;
        if (globalHeader) a.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (int e = avcodec_open2(s.audio, ac, nullptr); e < 0) return fail("cannot open the audio encoder", e);
        s.audioStream = avformat_new_stream(s.out, nullptr);
        avcodec_parameters_from_context(s.audioStream->codecpar, s.audio);
        s.audioStream->time_base = a.time_base;
        // Only the empty frame: sendAudio gives it a buffer for each chunk.
        s.sound = av_frame_alloc();
    }

    s.packet = av_packet_alloc();
    if (int e = avio_open(&s.out->pb, url.c_str(), AVIO_FLAG_WRITE); e < 0) return fail("cannot open", e);
    AVDictionary* opts = nullptr;
    // The index up front: a shared clip starts playing, and seeks, before it
    // has all arrived (WebM's cues are moved there once their size is known).
    if (mp4)
        av_dict_set(&opts, "movflags", "+faststart", 0);
    else
        av_dict_set(&opts, "cues_to_front", "1", 0);
    // The muxer may change the streams' time bases here, which is why encode rescales every
    // packet. Options it didn't take stay in the dictionary and are freed next.
    const int e = avformat_write_header(s.out, &opts);
    av_dict_free(&opts);
    if (e < 0) return fail("cannot write", e);
    s.headerWritten = true;
    // Started last, so the worker finds everything above built and needs no lock to use it.
    s.worker = std::thread([this] { work(); });
    return true;
}

namespace {
// Sends one frame (or the flush, with null) and writes what comes out.
int encode(AVFormatContext* out, AVCodecContext* c, AVStream* st, AVPacket* pkt, const AVFrame* f) {
    int e = avcodec_send_frame(c, f);
    if (e < 0) return e;
    for (;;) {
        e = avcodec_receive_packet(c, pkt);
        if (e == AVERROR(EAGAIN) || e == AVERROR_EOF) return 0;
        if (e < 0) return e;
        // From the encoder's ticks to the stream's: if the muxer picked 1/15360 for a 60 fps clip,
        // pts 3 becomes 768.
        av_packet_rescale_ts(pkt, c->time_base, st->time_base);
        pkt->stream_index = st->index;
        e = av_interleaved_write_frame(out, pkt);  // takes the packet's data
        if (e < 0) return e;
    }
}
}  // namespace

bool Encoder::encodeFrame(const std::uint8_t* bgrx, int stride) {
    State& s = *s_;
    // The encoder may still hold a reference to the last picture's buffer; this moves to a fresh
    // one in that case, so the conversion doesn't paint over it.
    if (int e = av_frame_make_writable(s.picture); e < 0) {
        error_ = "out of memory: " + avError(e);
        return false;
    }
    const std::uint8_t* src[] = {bgrx};
    const int srcStride[] = {stride};
    sws_scale(s.sws, src, srcStride, 0, s.video->height, s.picture->data, s.picture->linesize);
    s.picture->pts = s.frames++;
    if (int e = encode(s.out, s.video, s.videoStream, s.packet, s.picture); e < 0) {
        error_ = avError(e);
        return false;
    }
    return true;
}

namespace {
bool sendAudio(AVFormatContext* out, AVCodecContext* c, AVStream* st, AVPacket* pkt, AVFrame* f, const float* in,
               int frames, std::int64_t pts, bool planar, std::string& error) {
    // The unref drops the previous buffer, which the encoder may still hold, and clears every
    // field. Format, count and layout are therefore set again before av_frame_get_buffer, which
    // sizes the new buffer from them.
    av_frame_unref(f);
    f->format = c->sample_fmt;
    f->nb_samples = frames;
    f->sample_rate = c->sample_rate;
    av_channel_layout_copy(&f->ch_layout, &c->ch_layout);
    if (int e = av_frame_get_buffer(f, 0); e < 0) {
        error = "out of memory: " + avError(e);
        return false;
    }
    for (int i = 0; i < frames; ++i) {
        for (int ch = 0; ch < kAudioChannels; ++ch) {
            // The mix adds voices up; like the window's mixer it clips.
            const float x = std::clamp(in[i * kAudioChannels + ch], -1.0f, 1.0f);
            // Planar keeps one array per channel, so the right sample of frame 5 is data[1][5];
            // interleaved puts it at data[0][11].
            if (planar)
                reinterpret_cast<float*>(f->data[ch])[i] = x;
            else
                reinterpret_cast<float*>(f->data[0])[i * kAudioChannels + ch] = x;
        }
    }
    f->pts = pts;
    if (int e = encode(out, c, st, pkt, f); e < 0) {
        error = avError(e);
        return false;
    }
    return true;
}
}  // namespace

// Cuts the sound into chunks of exactly the encoder's frame size and keeps the rest for the next
// call. With a size of 1024 and 800 sample frames per call, the first call sends nothing; the
// second has 1600, sends 1024 and keeps 576.
bool Encoder::encodeAudio(const float* interleaved, std::int64_t frames) {
    State& s = *s_;
    if (!s.audio) return true;
    s.pending.insert(s.pending.end(), interleaved, interleaved + frames * kAudioChannels);
    // A frame_size of 0 means the encoder takes any count, so 1024 is just a workable chunk.
    const int size = s.audio->frame_size > 0 ? s.audio->frame_size : 1024;
    std::size_t used = 0;
    while ((s.pending.size() - used) / kAudioChannels >= std::size_t(size)) {
        if (!sendAudio(s.out, s.audio, s.audioStream, s.packet, s.sound, s.pending.data() + used, size, s.samples,
                       s.planarAudio, error_))
            return false;
        s.samples += size;
        used += std::size_t(size) * kAudioChannels;
    }
    // Erased once after the loop, so the remaining samples are moved once and not per chunk.
    s.pending.erase(s.pending.begin(), s.pending.begin() + std::ptrdiff_t(used));
    return true;
}

// The order matters: the leftover sound goes in as a short last frame, which only the end of a
// stream may have, then both encoders are flushed, and the trailer follows the last packet.
bool Encoder::encodeEnd() {
    State& s = *s_;
    if (s.audio && !s.pending.empty()) {
        const int n = int(s.pending.size() / kAudioChannels);
        if (!sendAudio(s.out, s.audio, s.audioStream, s.packet, s.sound, s.pending.data(), n, s.samples,
                       s.planarAudio, error_))
            return false;
        s.samples += n;
        s.pending.clear();
    }
    int e = encode(s.out, s.video, s.videoStream, s.packet, nullptr);
    if (e >= 0 && s.audio) e = encode(s.out, s.audio, s.audioStream, s.packet, nullptr);
    if (e >= 0) e = av_write_trailer(s.out);
    // Writes are buffered, so a full disk may show up only in the I/O context and not in a muxer
    // call's result. Closing flushes too and can fail as well; the earliest error is the one kept.
    if (e >= 0 && s.out->pb->error < 0) e = s.out->pb->error;
    const int closed = avio_closep(&s.out->pb);
    if (e >= 0) e = closed;
    if (e < 0) {
        error_ = avError(e);
        return false;
    }
    return true;
}

// At most this many tasks wait: the painter runs ahead by a few frames, no more.
constexpr std::size_t kQueued = 4;

void Encoder::work() {
    State& s = *s_;
    for (;;) {
        Task task;
        {
            std::unique_lock lock(s.m);
            s.changed.wait(lock, [&] { return s.stop || !s.tasks.empty(); });
            // Checked before the queue, so after abandon the waiting tasks are dropped, not
            // encoded.
            if (s.stop) return;
            task = std::move(s.tasks.front());
            s.tasks.pop_front();
        }
        // A place in the queue is free: wakes an enqueue that waits for room.
        s.changed.notify_all();
        bool ok = true;
        switch (task.kind) {
            case Task::Frame: ok = encodeFrame(task.pixels.data(), task.stride); break;
            case Task::Audio:
                ok = encodeAudio(task.samples.data(), std::int64_t(task.samples.size() / kAudioChannels));
                break;
            case Task::Finish: ok = encodeEnd(); break;
        }
        std::lock_guard lock(s.m);
        // The buffer goes back to addFrame, which saves an allocation per picture.
        if (task.kind == Task::Frame) s.spare.push_back(std::move(task.pixels));
        if (!ok) {
            s.failed = true;
            s.error = error_;
        }
        // A failure or the end stops the worker for good. With stop set, a blocked or later
        // enqueue returns false instead of waiting for room that nobody will make.
        if (!ok || task.kind == Task::Finish) {
            s.stop = true;
            s.changed.notify_all();
            return;
        }
    }
}

// Blocks while kQueued tasks wait. False means the worker has stopped, so a failure in an earlier
// frame surfaces here.
bool Encoder::enqueue(Task task) {
    State& s = *s_;
    std::unique_lock lock(s.m);
    s.changed.wait(lock, [&] { return s.stop || s.tasks.size() < kQueued; });
    if (s.failed || s.stop) return false;
    s.tasks.push_back(std::move(task));
    lock.unlock();
    s.changed.notify_all();
    return true;
}

bool Encoder::addFrame(const std::uint8_t* bgrx, int stride) {
    State& s = *s_;
    std::vector<std::uint8_t> pixels;
    {
        std::lock_guard lock(s.m);
        if (!s.spare.empty()) {
            pixels = std::move(s.spare.back());
            s.spare.pop_back();
        }
    }
    // The converter reads a little past an odd-width picture's last row:
    // zeros there, the same on every run.
    const std::size_t bytes = std::size_t(stride) * std::size_t(s.video->height);
    pixels.resize(bytes + 64);
    std::memcpy(pixels.data(), bgrx, bytes);
    std::memset(pixels.data() + bytes, 0, 64);
    return enqueue({Task::Frame, std::move(pixels), stride, {}});
}

bool Encoder::addAudio(const float* interleaved, std::int64_t frames) {
    // A clip without sound, or an empty span, counts as success and takes no place in the queue.
    if (!s_->audio || frames <= 0) return true;
    return enqueue({Task::Audio, {}, 0, std::vector<float>(interleaved, interleaved + frames * kAudioChannels)});
}

bool Encoder::finish() {
    State& s = *s_;
    const bool queued = enqueue({Task::Finish, {}, 0, {}});
    // Joined even if the task was refused: only after this is the worker's verdict final.
    if (s.worker.joinable()) s.worker.join();
    std::lock_guard lock(s.m);
    if (s.failed) error_ = s.error;
    return queued && !s.failed;
}

// Lets the task in progress complete, drops the rest and frees the state, which closes the file
// without a trailer. Does nothing if open was never called.
void Encoder::abandon() {
    if (s_ && s_->worker.joinable()) {
        {
            std::lock_guard lock(s_->m);
            s_->stop = true;
            if (s_->failed) error_ = s_->error;
        }
        s_->changed.notify_all();
        s_->worker.join();
        std::lock_guard lock(s_->m);
        // Read again, as the task that was running may have failed during the join.
        if (s_->failed) error_ = s_->error;
    }
    s_.reset();
}

}  // namespace kd::record
