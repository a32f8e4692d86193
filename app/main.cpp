// kd: the window, or with --simulate the same machine headless.
#include <iostream>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/simulate.h"
#include "ui/view/window_app.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const kd::ParseResult parsed = kd::parseOptions(args);
    if (!parsed.error.empty()) {
        std::cerr << "kd: " << parsed.error << "; " << kd::usage() << '\n';
        return 2;
    }
    if (parsed.options.help) {
        std::cout << kd::usage() << '\n';
        return 0;
    }
    if (parsed.options.simulate) return kd::simulate(parsed.options, std::cout, std::cerr);
    return kd::runWindow(argc, argv, parsed.options);
}
