// The preview pane's state behind both windows: what the dialog shows now, the view, and the
// picture for them, made on one worker thread so that typing never waits for it. The worker only
// reads the walk and the store; the run's own steps stay on the window's thread, and the store
// is let go of before the close changes it.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tool/Preview.h"

// One picture for the window to paint: strokes in the pane's pixels above the band, whose first
// line is the summary and whose second the finding the user has reached.
struct TPaneImage {
  std::vector<TStroke> strokes;
  std::u16string summary, finding;
  TPixelBox picture;   // where the strokes are drawn, from the pane's top left
  int bandHeight = 0;  // the band below it, the pane's full width
};

// The pane of `width` x `height` window pixels, `scale` of them to a layout pixel, as its picture
// and its band: an image without strokes yet.
TPaneImage EmptyPaneImage(int width, int height, double scale);
// The picture of OK's pieces for `shown` in `view`, filled into `image`'s parts; false where
// `control` stopped it, and the image is then left as it was.
bool FillPaneImage(TPaneImage& image, const TWalk& walk, const TJGdata& jg,
                   const TFindings& findings, int pn, double length, const TDialogValues& shown,
                   const TPreviewView& view, const TDrawControl& control = {});

class TPreviewPane {
 public:
  // `ready` is called on the worker thread each time a new picture waits; the window then asks
  // for it on its own thread with Take.
  explicit TPreviewPane(std::function<void()> ready);
  ~TPreviewPane();
  TPreviewPane(const TPreviewPane&) = delete;
  TPreviewPane& operator=(const TPreviewPane&) = delete;

  // The curve to show, once the selection is read, and the findings to mark on it and say in the
  // band: `pn` and `length` are what OK checks. The walk, the store and the findings must stay
  // as they are until Detach.
  void Attach(const TWalk& walk, const TJGdata& jg, const TFindings& findings, int pn,
              double length);
  // Ends the worker's work and waits for it, then ends the worker and lets go of the picture
  // that waits, so that the close has their memory; nothing is computed after this. A picture
  // being made stops at its next check point.
  void Detach();

  // The pane's size in the window's pixels, `scale` of them to a layout pixel.
  void SetSize(int width, int height, double scale);
  // What the dialog shows now; only the chosen row, its count and pitches and the both-ends box
  // bear on the picture.
  void Show(const TDialogValues& shown);
  // The mouse over the pane, in its pixels: the wheel zooms round the pointer, a drag pans, a
  // double-click fits the curve again. They draw the pieces kept from the last division while
  // those are few, and divide again otherwise.
  void Wheel(double notches, double x, double y);
  void Drag(double dx, double dy);
  void Fit();

  // The newest picture, when it answers what was last asked; false when there is none yet. Its
  // band says the finding the user has reached.
  bool Take(TPaneImage& image);
  // The user asks for the next finding: the band of `image` says it. False where there is no
  // other to say.
  bool NextFinding(TPaneImage& image);
  // Waits until the worker has made the picture for what was last asked, or has nothing to do.
  void Wait();
  // For tests: called on the worker at each check point of a picture, so that a test can hold
  // the drawing there; WaitUntilAbandoned, called from it, holds it until the picture is no
  // longer wanted.
  void HoldAtCheckPoints(std::function<void()> hold);
  void WaitUntilAbandoned();

 private:
  // What the picture depends on: the values that bear on the division, and the view.
  struct TRequest {
    int row = 0, count = 0;
    std::array<std::u16string, kPitchesPerRow + 1> pitches;
    bool bothEnds = false;
    friend bool operator==(const TRequest&, const TRequest&) = default;
  };
  // With mutex_ held: a new picture is wanted, and the one being made is not, unless the new one
  // only moves the view and that one only redraws.
  void Ask(bool viewOnly = false);
  void Abandon();
  std::u16string FindingLine() const;
  void Work();

  std::function<void()> ready_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  // Under mutex_:
  const TWalk* walk_ = nullptr;
  const TJGdata* jg_ = nullptr;
  const TFindings* findings_ = nullptr;
  std::size_t finding_ = 0;  // the one the band says
  int pn_ = 0;
  double length_ = 0;
  std::optional<TRequest> request_;
  TDialogValues shown_;
  TPixelBox picture_;
  int band_ = 0;
  TPreviewView view_;
  bool fitted_ = false;
  std::uint64_t asked_ = 0, made_ = 0, told_ = 0, taken_ = 0;
  std::optional<TPaneImage> image_;
  bool busy_ = false;       // the worker is making a picture
  bool redrawing_ = false;  // of pieces it kept, for a view that only moved
  bool quit_ = false;
  std::function<void()> hold_;
  std::condition_variable abandoned_;
  // Read by the division and the drawing while they run: set when their picture is no longer
  // wanted.
  std::atomic<bool> abandon_{false};
  std::thread worker_;
};
