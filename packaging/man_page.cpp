// Writes the manual page kd(6) from the program's own help (the option
// table), so the page and `kd --help` never differ.
// Usage: man_page VERSION DATE > kd.6
#include <cstdio>
#include <string>

#include "app/options.h"

namespace {

// Plain text to roff: backslashes and hyphens escaped, characters beyond
// ASCII named by their code point, no line that starts like a request.
std::string roff(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // UTF-8: two, three or four bytes.
            const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
            unsigned cp = c & (0x3Fu >> extra);
            for (int k = 0; k < extra && i + 1 < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[++i]) & 0x3Fu);
            char buf[16];
            std::snprintf(buf, sizeof buf, "\\[u%04X]", cp);
            out += buf;
        }
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const kd::Help& h = kd::help();
    std::string page = ".TH KD 6 \"" + std::string(argv[2]) + "\" \"kd " + argv[1] + "\" \"Games\"\n";
    page += ".SH NAME\nkd \\- " + roff(h.summary) + "\n";
    const std::string synopsis = h.usage.substr(h.usage.find("kd ") + 3);
    page += ".SH SYNOPSIS\n.B kd\n" + roff(synopsis) + "\n";
    page += ".SH DESCRIPTION\n";
    for (std::size_t i = 0; i < h.description.size(); ++i) page += (i ? ".PP\n" : "") + roff(h.description[i]) + "\n";
    page += ".SH OPTIONS\n";
    for (const kd::HelpRow& r : h.options) page += ".TP\n.B " + roff(r.term) + "\n" + roff(r.text) + "\n";
    page += ".SH \"WINDOW KEYS\"\n";
    for (const kd::HelpRow& r : h.keys) page += ".TP\n.B " + roff(r.term) + "\n" + roff(r.text) + "\n";
    page += ".SH \"EXIT STATUS\"\n";
    for (const kd::HelpRow& r : h.exits) page += ".TP\n.B " + roff(r.term) + "\n" + roff(r.text) + "\n";
    std::fputs(page.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
