// A run whose walks can be watched, and made to find their joints by a scan of the whole list
// instead of the index: tests and benchmarks hold the index to the scan with it.
#pragma once

#include <vector>

#include "tool/Unit1.h"

// The joints of each walk as the run's own index finds them, or a scan, and which were found.
class TWatchedJoints final : public TJointFinder {
 public:
  bool LinearScan = false;
  // The end-point entries by which the last walk entered each element after its first, in
  // walking order.
  std::vector<int> Joints;

  void Start(const std::vector<TPntField>& pnt, int pn, const TJoinKey& key) override {
    Joints.clear();
    pn_ = pn;
    if (!LinearScan) index_.Build(pnt, pn, key);
  }
  int Next(const std::vector<TPntField>& pnt, TPoint at, const TJoinKey& key) override {
    const int a = LinearScan ? TJointIndex::Scan(pnt, pn_, at, key) : index_.Find(pnt, at, key);
    if (a >= 0) Joints.push_back(a);
    return a;
  }
  int NextAt(const std::vector<TPntField>& pnt, TPoint at, const TJoinKey& key,
             int after) const override {
    return LinearScan ? TJointIndex::Scan(pnt, pn_, at, key, after + 1)
                      : index_.NextAt(pnt, at, key, after);
  }

 private:
  TJointIndex index_;
  int pn_ = 0;
};

class TWatchedRun : public TDashRun {
  TWatchedJoints watch_;  // first, for the references below

 public:
  TWatchedRun() { SetJointFinder(&watch_); }
  TWatchedRun(const TWatchedRun&) = delete;
  TWatchedRun& operator=(const TWatchedRun&) = delete;
  ~TWatchedRun() override = default;

  bool& LinearScan = watch_.LinearScan;
  std::vector<int>& Joints = watch_.Joints;
};
