/*
 * Redirects descriptor 2 into an anonymous temporary file on construction and keeps a duplicate of
 * the old descriptor. Take or the destructor puts that descriptor back, and Take then reads the
 * file from its start. Restore clears saved_, so it acts at most once.
 */
#pragma once
// Collects what is written to file descriptor 2 while the object lives.

#include <cstdio>
#include <string>
#include <unistd.h>

namespace zindle::platform::qt::testing {

class StderrCapture {
public:
    StderrCapture() {
        // Flushed first so text already buffered goes to the old target, not into the capture.
        std::fflush(stderr);
        file_ = std::tmpfile();
        saved_ = dup(2);
        // If tmpfile or dup fails, nothing is redirected and Take returns only what the file
        // holds, possibly nothing.
        if (file_ != nullptr && saved_ >= 0) dup2(fileno(file_), 2);
    }
    ~StderrCapture() { Restore(); if (file_ != nullptr) std::fclose(file_); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Stops capturing and returns everything written meanwhile.
    std::string Take() {
        Restore();
        std::string text;
        if (file_ == nullptr) return text;
        std::rewind(file_);
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) text.append(buffer, n);
        return text;
    }

private:
    void Restore() {
        if (saved_ < 0) return;
        // Flushed before switching back so anything still buffered lands in the capture file.
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
    }

    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

}  // namespace zindle::platform::qt::testing
