// The preview pane's state behind both windows: what the dialog shows now, the view, and the
// picture for them, made on one worker thread so that typing never waits for it. The worker reads
// the curve only while the lease that lent it lives; the run's own steps stay on the window's
// thread, and the lease ends before the close changes the store.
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
#include <utility>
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

  // The worker's right to read a lent curve. Its end stops the worker's work and waits for it,
  // then ends the worker and lets go of the picture that waits, so that the close has their
  // memory: nothing is computed after it, and a picture being made stops at its next check
  // point. A lease ends before its pane; an empty one, made or moved from, ends nothing.
  class TLease {
   public:
    TLease() = default;
    TLease(TLease&& other) noexcept : pane_(std::exchange(other.pane_, nullptr)) {}
    TLease& operator=(TLease&& other) noexcept;
    TLease(const TLease&) = delete;
    TLease& operator=(const TLease&) = delete;
    ~TLease() { End(); }

   private:
    friend class TPreviewPane;
    explicit TLease(TPreviewPane& pane) : pane_(&pane) {}
    void End() noexcept;
    TPreviewPane* pane_ = nullptr;
  };

  // The curve to show, once the selection is read, and the findings to mark on it and say in the
  // band: `pn` and `length` are what OK checks. The walk, the store and the findings stay as
  // they are while the lease lives.
  [[nodiscard]] TLease Attach(const TWalk& walk, const TJGdata& jg, const TFindings& findings,
                              int pn, double length);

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
  // What a lease lends: null pointers when nothing is lent.
  struct TLent {
    const TWalk* walk = nullptr;
    const TJGdata* jg = nullptr;
    const TFindings* findings = nullptr;
    int pn = 0;
    double length = 0;
  };
  // All that one picture is made from, copied whole under mutex_: the drawing then reads nothing
  // the window's thread writes, but the lent curve.
  struct TJob {
    TLent lent;
    std::optional<TRequest> request;
    TDialogValues shown;  // what the request was taken from
    TPixelBox picture;
    int band = 0;
    TPreviewView view;
    bool fitted = false;  // false: the picture fits the curve again, whatever `view` says
    std::function<void()> hold;
  };
  // Ends the lent curve's reading and the worker, as a lease's end says.
  void Detach();
  std::u16string FindingLine() const;
  void Work();

  std::function<void()> ready_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  // Under mutex_:
  TJob job_;                 // what the next picture is to be
  std::size_t finding_ = 0;  // the one the band says
  // Pictures by the count of asks: the newest asked, the one made (an ask met by a newer one
  // before its picture was offered is skipped), the one the window was told of, and the one it
  // took.
  std::uint64_t asked_ = 0, made_ = 0, told_ = 0, taken_ = 0;
  std::optional<TPaneImage> image_;
  bool busy_ = false;       // the worker is making a picture
  bool redrawing_ = false;  // of pieces it kept, for a view that only moved
  bool quit_ = false;       // a lease or the pane has ended, and so does the worker
  std::condition_variable abandoned_;
  // Read by the division and the drawing while they run: set when their picture is no longer
  // wanted.
  std::atomic<bool> abandon_{false};
  std::thread worker_;
};
