// The pairs of base files in an application folder, each told by a fingerprint of both its
// files, and a file system that notes them each time a change has been made whole: for tests
// that check that every pair only ever holds one of the states an operation passes through.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/fault_env.h"

namespace pvx::test {

// Every pair of an application folder by place: "" the working copy, "BAK" the backups, "bk1"
// the staging copies, and each stored base by its folder's name. A pair is "<sent>:<word>",
// each file as its hash and size, or "-" when missing; a pair with both files missing is left
// out.
using Pairs = std::map<std::string, std::string>;
Pairs PairsOf(const std::filesystem::path& app);

inline constexpr const char* kNoPair = "-:-";
// The pair at `place`, kNoPair when there is none.
std::string PairAt(const Pairs& pairs, const std::string& place);

// As text, one line "<place> pair" each, and back.
std::string PairsText(const Pairs& pairs);
Pairs ParsePairs(const std::string& text);

// Entries of the application folder and its stored bases that belong to no pair and are no
// stored base: what an interrupted write may have left.
std::vector<std::string> Leftovers(const std::filesystem::path& app);

// A FaultEnv that notes the pairs of `app` whenever a commit's record goes or a new folder
// takes its place, that is each time a change has been made whole.
class NotingEnv : public FaultEnv {
 public:
  explicit NotingEnv(std::filesystem::path app) : app_(std::move(app)) {}
  std::vector<Pairs> states;

  FsError RemoveFile(const std::filesystem::path& path) override;
  FsError Rename(const std::filesystem::path& from, const std::filesystem::path& to,
                 bool keepExisting) override;

 private:
  std::filesystem::path app_;
};

}  // namespace pvx::test
