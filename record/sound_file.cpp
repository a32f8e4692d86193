/*
 * Turns compressed sound files into interleaved float stereo at the mixer's rate. FFmpeg's demuxer
 * yields packets, the decoder makes frames of them, and the resampler appends the converted
 * samples to the caller's buffer. At the end the decoder is emptied first and then the resampler,
 * since each may still hold sound. The cue loader does this for each cue name and collects the
 * names that gave nothing.
 */
#include "record/sound_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <filesystem>
#include <memory>

#include "host/sound/cue_files.h"
#include "machine/cues.h"
#include "record/encoder.h"

namespace kd::record {

namespace {
// These deleters let unique_ptr free FFmpeg's objects on early returns too. The free functions
// take a pointer's address to null it, which here is just the deleter's copy.
struct InputCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct SwrCloser {
    void operator()(SwrContext* c) const { swr_free(&c); }
};
struct FrameCloser {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketCloser {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
}  // namespace

bool decodeSound(const std::string& path, Pcm& out, std::string& error) {
    out.samples.clear();
    AVFormatContext* raw = nullptr;
    // "file:" so that a name with a colon is never taken for a protocol.
    if (int e = avformat_open_input(&raw, ("file:" + path).c_str(), nullptr, nullptr); e < 0) {
        error = avError(e);
        return false;
    }
    // Ownership starts only here: a failed avformat_open_input leaves nothing to close.
    std::unique_ptr<AVFormatContext, InputCloser> in(raw);
    if (int e = avformat_find_stream_info(in.get(), nullptr); e < 0) {
        error = avError(e);
        return false;
    }
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(in.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream < 0 || !codec) {
        error = "no audio stream";
        return false;
    }
    std::unique_ptr<AVCodecContext, CodecCloser> dec(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(dec.get(), in->streams[stream]->codecpar);
    if (int e = avcodec_open2(dec.get(), codec, nullptr); e < 0) {
        error = avError(e);
        return false;
    }
    SwrContext* swrRaw = nullptr;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    // Some files give a channel count but no layout. The resampler needs one, so the default for
    // that count is used, such as stereo for 2.
    if (dec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) av_channel_layout_default(&dec->ch_layout, dec->ch_layout.nb_channels);
    // A mono file plays at unity on both channels, as the window's mixer
    // plays it (the resampler would spread it at -3 dB each side).
    const double unity[] = {1.0, 1.0};  // left and right, each from the one channel
    // The matrix must be set after the allocation and before swr_init, which fixes the mixing.
    if (swr_alloc_set_opts2(&swrRaw, &stereo, AV_SAMPLE_FMT_FLT, kSampleRate, &dec->ch_layout, dec->sample_fmt,
                            dec->sample_rate, 0, nullptr) < 0 ||
        (dec->ch_layout.nb_channels == 1 && swr_set_matrix(swrRaw, unity, 1) < 0) || swr_init(swrRaw) < 0) {
        swr_free(&swrRaw);
        error = "cannot convert its samples";
        return false;
    }
    std::unique_ptr<SwrContext, SwrCloser> swr(swrRaw);
    std::unique_ptr<AVFrame, FrameCloser> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketCloser> pkt(av_packet_alloc());

    auto convert = [&](const AVFrame* f) {
        const int inFrames = f ? f->nb_samples : 0;
        // An upper bound, counting what the resampler has buffered from earlier frames as well as
        // the new input.
        const int room = swr_get_out_samples(swr.get(), inFrames);
        if (room <= 0) return;
        const std::size_t at = out.samples.size();
        out.samples.resize(at + std::size_t(room) * kAudioChannels);
        auto* dst = reinterpret_cast<std::uint8_t*>(out.samples.data() + at);
        const int n = swr_convert(swr.get(), &dst, room, f ? const_cast<const std::uint8_t**>(f->extended_data) : nullptr,
                                  inFrames);
        // Cuts the buffer back to what was really produced: with room for 1200 frames and 1100
        // converted, the last 100 go. A negative result, an error, counts as 0 and adds nothing.
        out.samples.resize(at + std::size_t(std::max(n, 0)) * kAudioChannels);
    };
    auto drain = [&] {
        while (avcodec_receive_frame(dec.get(), frame.get()) == 0) {
            convert(frame.get());
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(in.get(), pkt.get()) >= 0) {
        // A packet may yield several frames or none, so all that are ready are taken after each
        // one. A packet the decoder rejects is skipped and reading goes on.
        if (pkt->stream_index == stream && avcodec_send_packet(dec.get(), pkt.get()) >= 0) drain();
        av_packet_unref(pkt.get());
    }
    // A null packet tells the decoder that the input has ended, so it releases the frames it held
    // back.
    avcodec_send_packet(dec.get(), nullptr);
    drain();
    convert(nullptr);  // what the resampler still holds
    if (out.samples.empty()) {
        error = "no sound in it";
        return false;
    }
    return true;
}

std::map<std::string, Pcm> loadCueSounds(const std::vector<std::string>& dataFolders, std::vector<std::string>& missing) {
    std::map<std::string, Pcm> sounds;
    for (std::string_view name : {kStopCue, kReachCue, kReachMusic, kJackpotMusic, kRelotteryCue}) {
        const auto path = findCueFile(name, dataFolders);
        Pcm pcm;
        std::string why;
        // `why` goes no further: a cue not found and one that fails to decode are both reported by
        // name alone.
        if (path && decodeSound(*path, pcm, why))
            sounds.emplace(std::string(name), std::move(pcm));
        else
            missing.emplace_back(name);
    }
    return sounds;
}

}  // namespace kd::record
