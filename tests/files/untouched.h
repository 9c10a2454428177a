#pragma once
// The bytes Save writes for a sheet of the class as it first opens, written out
// from the file format, not from the program's writer.

#include <string>

namespace quorvel::test {

inline std::string untouched(const std::string& tag) {
    std::string s = tag + "\r\n0\r\n0\r\n 0 \r\n";
    for (int i = 0; i < 7; ++i) s += "10\r\n0\r\n";
    for (int i = 7; i < 36; ++i) s += "1\r\n0\r\n";
    return s;
}

}  // namespace quorvel::test
