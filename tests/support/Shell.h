// Runs a shell line as a user would type it, for tests of programs and tools.
#pragma once

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

struct SShellResult {
    int Exit;           // the exit status, -1 when the line did not end normally
    std::string Output; // standard output and standard error together
};

inline SShellResult RunShell(const std::string& line) {
    FILE* pipe = popen(("(" + line + ") 2>&1").c_str(), "r");
    std::string output;
    char buffer[512];
    while (pipe && fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    const int status = pipe ? pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// A whole file's bytes ("" when it cannot be read).
inline std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A RIFF WAVE file's samples: the bytes of its data chunk ("" when there is none).
// Writers stamp other chunks with the time of writing (libsndfile's PEAK chunk), so two
// renders of the same samples in different seconds differ only outside this.
inline std::string WaveData(const std::string& file) {
    auto word = [&file](size_t at) {
        uint32_t v = 0;
        for (int b = 3; b >= 0; b--)
            v = v << 8 | static_cast<unsigned char>(file[at + static_cast<size_t>(b)]);
        return v;
    };
    for (size_t at = 12; at + 8 <= file.size();) {
        const uint32_t size = word(at + 4);
        if (file.compare(at, 4, "data") == 0) return file.substr(at + 8, size);
        at += 8 + size + (size & 1);
    }
    return "";
}
