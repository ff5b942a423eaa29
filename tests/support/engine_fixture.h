// A Core in a fresh application folder, driven through a fake window and scripted randomness.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "app/core.h"
#include "base/places.h"
#include "support/fake_window.h"
#include "support/temp_folder.h"

namespace pvx::test {

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() : core(window, Places(folder.path()), random) {}

  // Writes the working copy from UTF-8 lines, each followed by CR LF.
  void WriteBase(std::initializer_list<std::string_view> sentences,
                 std::initializer_list<std::string_view> keywords) {
    folder.Write("SentList.dat", Lines1251(sentences));
    folder.Write("WordList.dat", Lines1251(keywords));
  }
  static std::string Lines1251(std::initializer_list<std::string_view> lines) {
    std::string out;
    for (auto line : lines) out += W1251(line) + "\r\n";
    return out;
  }
  std::string Sentences() const { return folder.Read("SentList.dat"); }
  std::string Keywords() const { return folder.Read("WordList.dat"); }

  // Types a phrase (UTF-8) and presses Enter.
  void Say(std::string_view utf8) {
    window.input = W1251(utf8);
    core.Turn();
  }

  TempFolder folder;
  FakeWindow window;
  ScriptedRandom random;
  Core core;
};

}  // namespace pvx::test
