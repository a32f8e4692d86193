// Measures a 16-bit PCM WAV recording in 10 ms windows and prints one line:
//   rms_db=<whole file> onset_ms=<first loud window> end_ms=<end of last loud
//   window> loud_ms=<total of loud windows> bursts=<runs of loud windows
//   apart by 100 ms or more> length_ms=<recording length>
// A window is loud when its RMS is above the threshold (default -50 dBFS).
// onset_ms and end_ms are -1 when nothing is loud. Exit 2 on a bad file.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::uint32_t le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

double toDb(double rms) { return rms > 0 ? 20.0 * std::log10(rms) : -200.0; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const double thresholdDb = argc > 2 ? std::atof(argv[2]) : -50.0;
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<unsigned char> b{std::istreambuf_iterator<char>(in), {}};
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        return 2;
    }
    unsigned channels = 0, rate = 0, bits = 0;
    std::size_t data = 0, dataLen = 0;
    for (std::size_t p = 12; p + 8 <= b.size();) {
        const std::uint32_t len = le32(&b[p + 4]);
        if (std::memcmp(&b[p], "fmt ", 4) == 0 && p + 24 <= b.size()) {
            channels = le16(&b[p + 10]);
            rate = le32(&b[p + 12]);
            bits = le16(&b[p + 22]);
        } else if (std::memcmp(&b[p], "data", 4) == 0) {
            data = p + 8;
            // A recorder stopped by a signal may leave the length unset.
            dataLen = (len == 0 || len > b.size() - data) ? b.size() - data : len;
            break;
        }
        p += 8 + len + (len & 1);
    }
    if (!data || channels == 0 || rate == 0 || bits != 16) return 2;

    const std::size_t frames = dataLen / (2 * channels);
    const std::size_t window = rate / 100;
    auto sample = [&](std::size_t frame, unsigned ch) {
        const unsigned char* p = &b[data + (frame * channels + ch) * 2];
        return static_cast<std::int16_t>(le16(p)) / 32768.0;
    };
    double total = 0;
    long onset = -1, end = -1, loud = 0, bursts = 0;
    for (std::size_t w = 0; w * window < frames; ++w) {
        double sum = 0;
        std::size_t n = 0;
        for (std::size_t f = w * window; f < std::min(frames, (w + 1) * window); ++f) {
            for (unsigned ch = 0; ch < channels; ++ch) {
                const double s = sample(f, ch);
                sum += s * s;
                ++n;
            }
        }
        total += sum;
        if (n && toDb(std::sqrt(sum / static_cast<double>(n))) > thresholdDb) {
            if (onset < 0) onset = static_cast<long>(w) * 10;
            if (end < 0 || static_cast<long>(w) * 10 - end >= 100) ++bursts;
            end = static_cast<long>(w + 1) * 10;
            loud += 10;
        }
    }
    const double rms = frames ? std::sqrt(total / static_cast<double>(frames * channels)) : 0.0;
    std::printf("rms_db=%.1f onset_ms=%ld end_ms=%ld loud_ms=%ld bursts=%ld length_ms=%ld\n", toDb(rms), onset,
                end, loud, bursts, static_cast<long>(frames * 1000 / rate));
    return 0;
}
