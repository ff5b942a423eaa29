// A core over a fresh application folder, a fake window and scripted random values, with
// helpers to lay out stored bases and read the working copy.
#pragma once

#include <string>
#include <string_view>

#include "app/core.h"
#include "support/fake_window.h"
#include "support/temp_folder.h"

namespace pvx::test {

struct CoreFixture {
  TempFolder dir;
  FakeWindow window;
  ScriptedRandom random;
  Core core{window, Places(dir.path()), random};

  // Writes a stored base's files (folder name as on disk, UTF-8; contents as raw bytes).
  void StoredBase(std::string_view folder, std::string_view sentences, std::string_view keywords) {
    dir.Write(std::string(folder) + "/SentList.dat", sentences);
    dir.Write(std::string(folder) + "/WordList.dat", keywords);
  }
};

}  // namespace pvx::test
