// The one door through which tests and benchmarks read and set the run's private state, as the
// verbs leave it between steps.
#pragma once

#include "tool/Unit1.h"

// Hands out references to single members of a TDashRun, so that a test can set the state before a
// step or look at it afterwards. The accessors pass their argument through AsRun, whose two
// overloads keep a const run const, and auto& carries that into the result. Nothing is copied or
// checked on the way: a write through the reference changes the run itself.
class TDashRunTestAccess {
 public:
  // Each takes a run or a const one, and gives the state as such.
  template <class TRun>
  static auto& ExeDir(TRun& r) {
    return AsRun(r).ExeDir;
  }
  template <class TRun>
  static auto& DatFile(TRun& r) {
    return AsRun(r).DatFile;
  }
  template <class TRun>
  static auto& OKflag(TRun& r) {
    return AsRun(r).OKflag;
  }
  template <class TRun>
  static auto& Fmx(TRun& r) {
    return AsRun(r).Fmx;
  }
  template <class TRun>
  static auto& Fmy(TRun& r) {
    return AsRun(r).Fmy;
  }
  template <class TRun>
  static auto& selN(TRun& r) {
    return AsRun(r).selN;
  }
  template <class TRun>
  static auto& selA(TRun& r) {
    return AsRun(r).selA;
  }
  template <class TRun>
  static auto& hosei(TRun& r) {
    return AsRun(r).hosei;
  }
  template <class TRun>
  static auto& pn(TRun& r) {
    return AsRun(r).pn;
  }
  template <class TRun>
  static auto& pnt(TRun& r) {
    return AsRun(r).pnt;
  }
  template <class TRun>
  static auto& LenA(TRun& r) {
    return AsRun(r).LenA;
  }
  template <class TRun>
  static auto& pt(TRun& r) {
    return AsRun(r).pt;
  }
  template <class TRun>
  static auto& at1(TRun& r) {
    return AsRun(r).at1;
  }
  template <class TRun>
  static auto& at2(TRun& r) {
    return AsRun(r).at2;
  }
  template <class TRun>
  static auto& at3(TRun& r) {
    return AsRun(r).at3;
  }
  template <class TRun>
  static auto& at4(TRun& r) {
    return AsRun(r).at4;
  }
  template <class TRun>
  static auto& at5(TRun& r) {
    return AsRun(r).at5;
  }
  template <class TRun>
  static auto& JG(TRun& r) {
    return AsRun(r).JG;
  }
  template <class TRun>
  static auto& Rows(TRun& r) {
    return AsRun(r).Rows;
  }
  template <class TRun>
  static auto& LabelB1(TRun& r) {
    return AsRun(r).LabelB1;
  }
  template <class TRun>
  static auto& LabelM(TRun& r) {
    return AsRun(r).LabelM;
  }
  template <class TRun>
  static auto& Sinks(TRun& r) {
    return AsRun(r).Sinks;
  }
  template <class TRun>
  static auto& ExitCode(TRun& r) {
    return AsRun(r).exitCode_;
  }

 private:
  // Taking the run as TDashRun lets TRun be a class derived from it: the member is then looked up
  // in TDashRun itself, where one of the same name in the derived class cannot hide it.
  static TDashRun& AsRun(TDashRun& r) { return r; }
  // Chosen for a const run, whose members come back as const, so that writing through the accessor
  // does not compile.
  static const TDashRun& AsRun(const TDashRun& r) { return r; }
};
