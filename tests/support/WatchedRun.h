// A run whose walks can be watched, and made to find their joints by a scan of the whole list
// instead of the index: tests and benchmarks hold the index to the scan with it.
#pragma once

#include <vector>

#include "tool/Unit1.h"

class TWatchedRun : public TDashRun {
 public:
  bool LinearScan = false;
  // The end-point entries by which the last walk entered each element after its first, in
  // walking order.
  std::vector<int> Joints;

 protected:
  void StartJointSearch() override {
    Joints.clear();
    if (!LinearScan) TDashRun::StartJointSearch();
  }
  int NextJoint(double x, double y) override {
    const int a = LinearScan ? TJointIndex::Scan(pnt, pn, x, y, at1, at2, at3, at4)
                             : TDashRun::NextJoint(x, y);
    if (a >= 0) Joints.push_back(a);
    return a;
  }
};
