#pragma once
// A file written all or nothing: the content goes to a temporary file beside
// the target (same folder, so the final rename is atomic) and is renamed into
// place only when complete; anything else removes it.
#include <string>

namespace kd::record {

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();  // removes the temporary file unless committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Checks the target (a folder or a device is refused) and creates the
    // temporary file; false with the system's reason.
    bool create(const std::string& target, std::string& error);
    const std::string& temporary() const { return temp_; }
    bool commit(std::string& error);
    void discard();

private:
    std::string target_;
    std::string temp_;
};

}  // namespace kd::record
