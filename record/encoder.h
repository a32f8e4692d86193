#pragma once
// Writes a clip with FFmpeg's libraries: H.264 + AAC in MP4 (yuv420p, so
// every phone plays it) or VP9 + Opus in WebM. Frames come in as 32-bit
// BGRX pictures (QImage::Format_RGB32), sound as interleaved stereo floats.
#include <cstdint>
#include <memory>
#include <string>

namespace kd::record {

enum class Container { Mp4, WebM };

struct EncoderSettings {
    Container container = Container::Mp4;
    int width = 0;   // the picture's size; see codedWidth()
    int height = 0;
    int fps = 60;
    bool audio = true;
    std::string title;        // the file's metadata
    std::string description;
};

class Encoder {
public:
    Encoder();
    ~Encoder();
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // H.264 in 4:2:0 needs an even width: an odd picture is given one more
    // column (the caller repeats its last one). VP9 takes any size.
    static int codedWidth(int width, Container c) { return c == Container::Mp4 ? (width + 1) & ~1 : width; }

    // Opens `path` (an existing file, overwritten) and writes the header.
    bool open(const std::string& path, const EncoderSettings& s);
    // One picture of codedWidth() x height, the next frame in time. Copied:
    // the caller may paint the next one at once. Colour conversion, encoding
    // and writing happen on the encoder's own thread, in the order given; a
    // failure there is reported by the next call.
    bool addFrame(const std::uint8_t* bgrx, int stride);
    // The next `frames` sample frames of sound.
    bool addAudio(const float* interleaved, std::int64_t frames);
    // Flushes the encoders, writes the trailer and closes the file.
    bool finish();
    // Drops everything without finishing (the caller removes the file).
    void abandon();

    // What went wrong first: an encoder, or the system's reason for a write.
    const std::string& error() const { return error_; }

private:
    struct State;
    struct Task;
    void work();
    bool enqueue(Task task);
    bool encodeFrame(const std::uint8_t* bgrx, int stride);
    bool encodeAudio(const float* interleaved, std::int64_t frames);
    bool encodeEnd();
    std::unique_ptr<State> s_;
    std::string error_;
};

// FFmpeg's words for its error code `e`.
std::string avError(int e);

}  // namespace kd::record
