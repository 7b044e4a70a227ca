// What the host makes of the exchange file as a failing disk or a killed run left it. The trust
// tests judge every such state by the host's own reading of it, not by its first bytes: a file
// the host applies as nothing, or as the whole answer, keeps the user's drawing; any other loses
// the rest of the selection or draws part of it twice.
#pragma once

#include <optional>
#include <string>

#include "host/Host.h"
#include "tests/save/HostFolder.h"
#include "tests/support/Snippet.h"

inline const std::string kHostTakesNothing = "nothing";
inline const std::string kHostTakesTheAnswer = "the whole answer";

// The selection as the host sent it, read once as the host read it, to judge any number of
// states of the exchange file against.
class SentSelection {
 public:
  explicit SentSelection(const std::string& bytes) : bytes_(bytes) {
    const std::u16string file = folder_.File(u"sent.txt");
    WriteBytes(file, bytes);
    store_.OpenTempFile(file);
  }

  // How the host takes `file` as it stands: kHostTakesNothing for the selection unchanged, no
  // file or "hq"; kHostTakesTheAnswer for `answer` byte for byte; otherwise what the host would
  // do, in words.
  std::string Takes(const std::u16string& file, const std::string& answer) const {
    const TAppliedAnswer applied = ApplyAnswer(store_, bytes_, file);
    switch (applied.kind) {
      case TAnswerKind::Unchanged:
      case TAnswerKind::Missing:
      case TAnswerKind::NothingToAdd:
        return kHostTakesNothing;
      case TAnswerKind::ReplaceSelection:
      case TAnswerKind::AddOnly:
        break;
    }
    const std::optional<std::string> now = BytesIfThere(file);
    if (now == answer) return kHostTakesTheAnswer;
    return std::string(applied.kind == TAnswerKind::ReplaceSelection
                           ? "the selection replaced by "
                           : "on top of the selection, ") +
           std::to_string(applied.added) + " entities from " +
           std::to_string(now ? now->size() : 0) + " bytes";
  }

 private:
  TempFolder folder_;
  std::string bytes_;
  TJGdata store_;
};
