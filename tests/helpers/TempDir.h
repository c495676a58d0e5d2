#pragma once
// A fresh folder for one test, made by mkdtemp (so parallel test processes never share one) and
// removed with everything in it when the test is done.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace testhelp {

class TempDir {
  public:
    // The folder is `<temp>/velmora-<tag>-XXXXXX`. One that cannot be made fails the test and
    // leaves path() empty (made() is false).
    explicit TempDir(std::string_view tag = "test") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("velmora-" + std::string(tag) + "-XXXXXX"))
                .string();
        if (mkdtemp(pattern.data()))
            path_ = pattern;
        else
            ADD_FAILURE() << "cannot make a temporary folder like " << pattern;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool made() const { return !path_.empty(); }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

}  // namespace testhelp
