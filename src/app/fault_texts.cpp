/*
 * Turns a base-check Fault into words, choosing the wording by fault.kind: FaultWhat in English
 * and FaultWhatRussian in Russian, kept in Windows-1251. The text from the base that a fault
 * carries is quoted, in straight quotes through AppendShown for English and in guillemets for
 * Russian. sentenceCount is used only for an id out of range, and fault.earlier only for a
 * repeated keyword.
 */
#include "app/fault_texts.h"

#include <string_view>

#include "common/texts.h"
#include "engine/base_export.h"

namespace pvx {

namespace {

// A Windows-1251 text shown in a message, in quotation marks.
std::string Shown(std::string_view text) {
  std::string out = "\"";
  AppendShown(out, text);
  return out + "\"";
}

// A Windows-1251 text shown in a Russian message, kept in Windows-1251.
std::string Quoted1251(std::string_view text) { return W("\u00AB") + std::string(text) + W("\u00BB"); }

}  // namespace

std::string FaultWhat(size_t sentenceCount, const Fault& fault) {
  switch (fault.kind) {
    case FaultKind::BlankSentence:
      return "blank sentence";
    case FaultKind::IdOutOfRange:
      return "id " + Shown(fault.text) + " is out of range (the base has " +
             std::to_string(sentenceCount) + " sentences)";
    case FaultKind::MalformedId:
      return "malformed id " + Shown(fault.text);
    case FaultKind::UnfinishedId:
      return "text " + Shown(fault.text) + " after the last \"-\"";
    case FaultKind::NoId:
      return "no id names a sentence";
    case FaultKind::EmptyKeyword:
      return "empty keyword";
    case FaultKind::RepeatedKeyword:
      return "keyword " + Shown(fault.text) + " repeats line " + std::to_string(fault.earlier);
  }
  // Reached only for a kind value outside the listed cases; the message is then empty.
  return {};
}

std::string FaultWhatRussian(size_t sentenceCount, const Fault& fault) {
  switch (fault.kind) {
    case FaultKind::BlankSentence:
      return W("пустая фраза");
    case FaultKind::IdOutOfRange:
      return W("номер ") + Quoted1251(fault.text) + W(" вне базы (в ней фраз: ") +
             std::to_string(sentenceCount) + ")";
    case FaultKind::MalformedId:
      return W("неверный номер ") + Quoted1251(fault.text);
    case FaultKind::UnfinishedId:
      return W("текст ") + Quoted1251(fault.text) + W(" после последнего \u00AB-\u00BB");
    case FaultKind::NoId:
      return W("ни один номер не указывает на фразу");
    case FaultKind::EmptyKeyword:
      return W("пустое ключевое слово");
    case FaultKind::RepeatedKeyword:
      return W("ключевое слово ") + Quoted1251(fault.text) + W(" повторяет строку ") +
             std::to_string(fault.earlier);
  }
  // As in FaultWhat, a kind outside the listed cases gives an empty message.
  return {};
}

}  // namespace pvx
