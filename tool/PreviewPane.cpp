// The preview pane's worker: it takes the newest request, divides the curve and draws the strokes
// for the view in one pass, and offers the picture only if nothing newer was asked meanwhile. A
// zoom or a pan draws the pieces it kept, while they are few; the pieces of a long curve in a
// fine pattern would take more memory than the rest of the run, and are divided again instead.
#include "tool/PreviewPane.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "exchange/JwwGaibu.h"

namespace {

constexpr double kZoomPerNotch = 1.25;

}  // namespace

TPaneImage EmptyPaneImage(int width, int height, double scale) {
  TPaneImage image;
  image.bandHeight = static_cast<int>(std::lround(kPaneBandLine * kPaneBandLines * scale));
  image.picture = {width, std::max(height - image.bandHeight, 0), scale};
  return image;
}

bool FillPaneImage(TPaneImage& image, const TWalk& walk, const TJGdata& jg,
                   const TFindings& findings, int pn, double length, const TDialogValues& shown,
                   const TPreviewView& view, const TDrawControl& control) {
  TPreviewPicture picture =
      DrawPreview(walk, jg, findings.list, pn, length, shown, view, image.picture, control);
  if (picture.abandoned) return false;
  image.strokes = std::move(picture.strokes);
  image.summary = PreviewSummary(picture.division);
  if (!walk.steps.empty()) image.finding = FindingLine(findings, 0, jg.Zusun);
  return true;
}

TPreviewPane::TPreviewPane(std::function<void()> ready) : ready_(std::move(ready)) {
  worker_ = std::thread([this] { Work(); });
}

TPreviewPane::~TPreviewPane() { Detach(); }

TPreviewPane::TLease& TPreviewPane::TLease::operator=(TLease&& other) noexcept {
  if (this != &other) {
    End();
    pane_ = std::exchange(other.pane_, nullptr);
  }
  return *this;
}

void TPreviewPane::TLease::End() noexcept {
  if (pane_ != nullptr) std::exchange(pane_, nullptr)->Detach();
}

void TPreviewPane::Abandon() {
  abandon_ = true;
  abandoned_.notify_all();
}

void TPreviewPane::Ask(bool viewOnly) {
  ++asked_;
  // A redraw of kept pieces is quick: a drag or a wheel lets it finish, so that the pane follows
  // the pointer, where giving it up for each move would show nothing until the pointer rests.
  if (!(viewOnly && redrawing_)) Abandon();
  wake_.notify_one();
}

TPreviewPane::TLease TPreviewPane::Attach(const TWalk& walk, const TJGdata& jg,
                                          const TFindings& findings, int pn, double length) {
  const std::lock_guard<std::mutex> lock(mutex_);
  job_.lent = {&walk, &jg, &findings, pn, length};
  finding_ = 0;
  job_.fitted = false;
  Ask();
  return TLease(*this);
}

void TPreviewPane::Detach() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    job_.lent = {};
    quit_ = true;
    Abandon();
  }
  wake_.notify_all();
  done_.notify_all();
  if (worker_.joinable()) worker_.join();
  const std::lock_guard<std::mutex> lock(mutex_);
  image_.reset();
}

void TPreviewPane::WaitUntilAbandoned() {
  std::unique_lock<std::mutex> lock(mutex_);
  abandoned_.wait(lock, [this] { return abandon_.load(); });
}

void TPreviewPane::HoldAtCheckPoints(std::function<void()> hold) {
  const std::lock_guard<std::mutex> lock(mutex_);
  job_.hold = std::move(hold);
}

void TPreviewPane::SetSize(int width, int height, double scale) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const TPaneImage parts = EmptyPaneImage(width, height, scale);
  if (parts.picture == job_.picture && parts.bandHeight == job_.band) return;
  job_.picture = parts.picture;
  job_.band = parts.bandHeight;
  // Another scale or size: the same division, fitted again.
  job_.fitted = false;
  Ask();
}

void TPreviewPane::Show(const TDialogValues& shown) {
  TRequest request;
  request.row = shown.ChosenRow;
  request.bothEnds = shown.BothEnds;
  if (shown.ChosenRow >= 1 && shown.ChosenRow <= kPatternRows) {
    const TPitchRow& row = shown.Rows[static_cast<std::size_t>(shown.ChosenRow)];
    request.count = row.CntIdx;
    request.pitches = row.PitchText;
  }
  const std::lock_guard<std::mutex> lock(mutex_);
  if (job_.request == request) return;
  job_.request = std::move(request);
  job_.shown = shown;
  Ask();
}

void TPreviewPane::Wheel(double notches, double x, double y) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!job_.fitted) return;
  job_.view = ZoomedView(job_.view, std::pow(kZoomPerNotch, notches), x, y, job_.picture);
  Ask(true);
}

void TPreviewPane::Drag(double dx, double dy) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!job_.fitted) return;
  job_.view = PannedView(job_.view, dx, dy);
  Ask(true);
}

void TPreviewPane::Fit() {
  const std::lock_guard<std::mutex> lock(mutex_);
  job_.fitted = false;
  Ask();
}

std::u16string TPreviewPane::FindingLine() const {
  const TLent& lent = job_.lent;
  if (lent.walk == nullptr || lent.walk->steps.empty() || lent.findings == nullptr) return {};
  return ::FindingLine(*lent.findings, finding_, lent.jg->Zusun);
}

bool TPreviewPane::Take(TPaneImage& image) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!image_ || made_ <= taken_) return false;
  image = std::move(*image_);
  image_.reset();
  image.finding = FindingLine();
  taken_ = made_;
  return true;
}

bool TPreviewPane::NextFinding(TPaneImage& image) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const TFindings* findings = job_.lent.findings;
  if (findings == nullptr || findings->list.size() < 2) return false;
  finding_ = (finding_ + 1) % findings->list.size();
  image.finding = FindingLine();
  return true;
}

void TPreviewPane::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Once made, a picture counts as there only when the window has been told of it.
  done_.wait(lock, [this] {
    return quit_ || (!busy_ && (job_.lent.walk == nullptr || (made_ == asked_ && told_ == made_)));
  });
}

void TPreviewPane::Work() {
  // The worker's own: OK's pieces for the request and the walk they answer, while they are few.
  TKeptPieces kept;
  TPreviewDivision keptDivision;
  std::optional<TRequest> keptFor;
  const TWalk* keptWalk = nullptr;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return quit_ || made_ < asked_; });
    if (quit_) return;
    if (job_.lent.walk == nullptr || job_.picture.width <= 0 || job_.picture.height <= 0) {
      made_ = told_ = asked_;
      done_.notify_all();
      continue;
    }
    const std::uint64_t asked = asked_;
    const TJob job = job_;
    const TWalk& walk = *job.lent.walk;
    const TJGdata& jg = *job.lent.jg;
    const TFindings& findings = *job.lent.findings;
    const TPixelBox& picture = job.picture;
    TPreviewView view = job.view;
    const TDrawControl control{&abandon_, job.hold};
    const bool known = job.request && keptFor == job.request && keptWalk == &walk;
    redrawing_ = job.fitted && known && kept.FineAt(view.scale);
    abandon_ = false;
    busy_ = true;
    lock.unlock();

    if (!job.fitted) view = FitView(walk, jg, picture, findings.list);
    TPaneImage image;
    image.picture = picture;
    image.bandHeight = job.band;
    bool drawn = false;
    if (job.request) {
      TKeptPieces fresh;
      // The old pieces go before the new ones come.
      if (!known) kept = {};
      TPieceSource pieces;
      if (known && kept.FineAt(view.scale)) {
        pieces = [&](const TPieceVisitor& onPiece) {
          kept.Visit(onPiece);
          return keptDivision;
        };
      } else {
        pieces = [&](const TPieceVisitor& onPiece) {
          TDivisionBudget budget = kPreviewBudget;
          budget.stop = &abandon_;
          return DividePreview(walk, jg, job.lent.pn, job.lent.length, job.shown, budget,
                               [&](const TDashPiece& piece) {
                                 onPiece(piece);
                                 if (!known) fresh.Add(piece);
                               });
        };
      }
      TPreviewPicture made = DrawPreview(walk, jg, findings.list, pieces, view, picture, control);
      if (!made.abandoned) {
        drawn = true;
        image.strokes = std::move(made.strokes);
        image.summary = PreviewSummary(made.division);
        if (!known) {
          fresh.Close();
          kept = std::move(fresh);
          keptDivision = made.division;
          keptFor = job.request;
          keptWalk = &walk;
        }
      }
    }

    lock.lock();
    busy_ = false;
    redrawing_ = false;
    // A fit made for a box that was resized meanwhile stays wanted: the next picture, in the new
    // box, fits the curve again rather than drawing it with this view.
    if (!job.fitted && picture == job_.picture) {
      job_.view = view;
      job_.fitted = true;
    }
    // Something newer was asked meanwhile: that is the one to make.
    if (asked_ != asked) continue;
    // Nothing to show yet, or the picture was given up.
    if (!drawn) {
      made_ = told_ = asked;
      done_.notify_all();
      continue;
    }
    image_ = std::move(image);
    made_ = asked;
    lock.unlock();
    if (ready_) ready_();
    lock.lock();
    told_ = asked;
    done_.notify_all();
  }
}
