// The host stand-in: plays the CAD program for one use of the tool. It sends a drawing as the
// exchange file, runs the tool and waits for it, applies the answer as the host would, and
// draws the drawing before and after as SVG pictures.
#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/MyFunc.h"
#include "exchange/JwwGaibu.h"

// ---- Applying the answer ---------------------------------------------------------------

// What the exchange file held once the tool had gone.
enum class TAnswerKind {
  Unchanged,         // byte for byte as the host wrote it: nothing happened
  Missing,           // the tool left no file at all: nothing to apply
  NothingToAdd,      // "hq"
  ReplaceSelection,  // "hd" first: the selection goes, the answer's entities come
  AddOnly,           // rewritten without "hd": the answer's entities come on top
};

struct TAppliedAnswer {
  TAnswerKind kind = TAnswerKind::Unchanged;
  int removed = 0;  // entities of the selection taken away
  int added = 0;    // entities the answer draws
  // The entities the answer draws, read with the sent drawing's text kinds. Never null.
  std::unique_ptr<TJGdata> drawn = std::make_unique<TJGdata>();
};

// Entities listed in the reading order, skip marks left out.
int CountEntities(const TJGdata& jg);

// sent: the drawing as the host read it from the bytes it wrote into the exchange file;
// answerFile: that file after the tool exited.
TAppliedAnswer ApplyAnswer(const TJGdata& sent, std::string_view sentBytes,
                           const std::u16string& answerFile);

// The stores whose entities make up the drawing after the answer, in drawing order.
std::vector<TJGdata*> StoresAfter(TJGdata& sent, TAppliedAnswer& applied);

// The drawing after the answer as exchange-file lines, each ended with CR LF: the sent
// drawing's settings, current attributes and indicated points, then the entities. Read back,
// it is a drawing the host could send again.
std::u16string ResultDrawingText(TJGdata& sent, TAppliedAnswer& applied);

// ---- Files ------------------------------------------------------------------------------

// A file that could not be written whole is removed.
bool WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);

// ---- Pictures ---------------------------------------------------------------------------

// Everything the stores draw, plus the indicated points of `marks`: a rectangle of the drawing
// in its own millimetres, y upwards.
TExtent ExtentOf(const std::vector<TJGdata*>& stores, const TJGdata& marks);

// One picture on a white background, so that the black colours show. Both pictures of a run
// take the same frame so that they line up. The indicated points of `marks` are marked.
std::string DrawingSvg(const std::vector<TJGdata*>& stores, const TJGdata& marks,
                       const TExtent& frame, std::string_view caption);

// ---- The run ----------------------------------------------------------------------------

struct THostOptions {
  std::string tool;        // the tool's executable; copied alone into `out`
  std::string drawing;     // exchange-format lines: the selection, settings, indicated points
  std::string out;         // where the tool runs and the result and pictures go
  std::string dat;         // optional settings file, put beside the copied tool
  std::string keys;        // "", "Return" or "Escape": pressed in the tool's window
  int timeoutSeconds = 0;  // 0: 60 when keys are pressed, 600 when a user works the dialog
  // The X display the tool's window opens on, as DISPLAY names it; the program fills it from its
  // environment. Empty: there is none, and with keys to press the stand-in starts its own.
  std::string display;
};

// False with a message for the user when the arguments make no run, and with none when they
// ask for help.
bool ParseHostArgs(const std::vector<std::string>& args, THostOptions& options, std::string& error);
std::string HostUsage();

// One use of the tool from start to end. Writes a few lines for the user to `report`, each as
// soon as it is true. 0 when the tool ran and its answer was applied (or there was none to
// apply), 1 when it could not run, refused OK, could not save, timed out or the result could
// not be written. With keys to press, a message box the tool shows is closed, and the dialog
// behind it, and its text reported. Without a display and without keys nobody could work the
// dialog: 1 then too, before any file is written.
int RunHost(const THostOptions& options, std::ostream& report);
