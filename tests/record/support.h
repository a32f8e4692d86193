#pragma once
// What the clip tests share: running programs and reading FFmpeg's output.
#include <QImage>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace kd::record::test {

// Runs a shell command; its stdout as bytes, and its exit status.
struct Ran {
    std::string out;
    int status = -1;
};
inline Ran run(const std::string& command) {
    Ran r;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[1 << 16];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
        const int st = pclose(p);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    return r;
}

inline std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Frames `numbers` of a clip's video, decoded to RGB by FFmpeg (with the
// BT.709 matrix the clip is tagged with; this FFmpeg's scaler ignores the tag).
inline std::vector<QImage> decodeFrames(const std::string& clip, const std::vector<int>& numbers, int width,
                                        int height) {
    std::string select;
    for (int n : numbers) select += (select.empty() ? "" : "+") + ("eq(n\\," + std::to_string(n) + ")");
    const Ran r = run("ffmpeg -nostdin -v error -i " + quoted(clip) + " -map 0:v -vf \"select=" + select +
                      ",scale=in_color_matrix=bt709:in_range=tv\" -vsync passthrough -f rawvideo -pix_fmt rgb24 -");
    std::vector<QImage> frames;
    const std::size_t size = std::size_t(width) * height * 3;
    for (std::size_t at = 0; at + size <= r.out.size(); at += size) {
        QImage img(reinterpret_cast<const uchar*>(r.out.data() + at), width, height, width * 3, QImage::Format_RGB888);
        frames.push_back(img.copy());
    }
    return frames;
}

// Sound decoded by FFmpeg: mono (channels averaged), 48 kHz floats.
inline std::vector<float> decodeMono(const std::string& file) {
    const Ran r = run("ffmpeg -nostdin -v error -i " + quoted(file) + " -map 0:a -ac 1 -ar 48000 -f f32le -");
    std::vector<float> s(r.out.size() / sizeof(float));
    std::memcpy(s.data(), r.out.data(), s.size() * sizeof(float));
    return s;
}

// Peak signal-to-noise ratio of `a` against `b` over `area`, in dB, on luma
// (BT.709 weights). 4:2:0 halves the chroma resolution by design: fine red
// and blue text loses colour at its edges even in a lossless encoding (RGB
// PSNR ~29 dB), while luma keeps every pixel.
inline double psnr(const QImage& a, const QImage& b, const QRect& area) {
    auto luma = [](QRgb p) { return 0.2126 * qRed(p) + 0.7152 * qGreen(p) + 0.0722 * qBlue(p); };
    double sum = 0;
    std::int64_t n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const double d = luma(a.pixel(x, y)) - luma(b.pixel(x, y));
            sum += d * d;
            ++n;
        }
    const double mse = sum / double(n);
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Normalised correlation of `track` from `at` with `ref` (both mono).
inline double correlation(const std::vector<float>& track, std::int64_t at, const std::vector<float>& ref) {
    double xy = 0, xx = 0, yy = 0;
    for (std::size_t i = 0; i < ref.size(); ++i) {
        const std::int64_t j = at + std::int64_t(i);
        const double x = j >= 0 && j < std::int64_t(track.size()) ? track[std::size_t(j)] : 0.0;
        xy += x * ref[i];
        xx += x * x;
        yy += double(ref[i]) * ref[i];
    }
    return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0.0;
}

}  // namespace kd::record::test
