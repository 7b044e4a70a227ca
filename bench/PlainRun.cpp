/*
 * Reads the exchange file once, sorting its lines into text to keep and elements with two ends
 * each, walks from the end nearest the indicated point through coinciding ends, and writes the
 * kept lines followed by dashes over the same file. The index ties the stages together: ends 2k
 * and 2k + 1 belong to element k, whose used flag decides whether its line is left out of the
 * answer.
 */
#include "PlainRun.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Ends come in pairs: end i belongs to element i / 2.
struct End {
  double x = 0, y = 0;
};

struct Element {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int colour = 0;
  bool used = false;
};

// The numbers of a line after its keyword: as many as there are, up to eight.
int Numbers(std::string_view line, double (&out)[8]) {
  int n = 0;
  const char* p = line.data();
  const char* end = p + line.size();
  while (p < end && n < 8) {
    while (p < end && *p == ' ') ++p;
    if (p == end) break;
    const auto r = std::from_chars(p, end, out[n]);
    if (r.ec != std::errc()) return -1;
    ++n;
    p = r.ptr;
  }
  return n;
}

// Rounds down to thousandths: 12.3456 falls in cell 12345 and -0.0005 in cell -1. The scaled value
// must fit in 64 bits.
std::int64_t Cell(double v) { return static_cast<std::int64_t>(std::floor(v * 1e3)); }
std::uint64_t Key(double x, double y) {
  return static_cast<std::uint64_t>(Cell(x)) * 0x9E3779B97F4A7C15ULL ^
         static_cast<std::uint64_t>(Cell(y));
}

void AppendNumber(std::string& out, double v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  out.append(buf, r.ptr);
}

}  // namespace

bool PlainRun(const std::string& folder, double solid, double blank) {
  std::ifstream in(folder + "/JWC_TEMP.TXT", std::ios::binary | std::ios::ate);
  if (!in) return false;
  std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return false;
  // The views kept in rest point into bytes, which must stay unchanged until the answer is built.
  std::string_view text(bytes);
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);

  // One pass: the lines kept for the answer, the curve's elements and their ends.
  // Every line but the indicated point, in order, with the element it is (-1: none).
  std::vector<std::pair<std::string_view, int>> rest;
  std::vector<Element> elements;
  std::vector<End> ends;
  double startX = 0, startY = 0;
  int colour = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t stop = text.find('\n', at);
    if (stop == std::string_view::npos) stop = text.size();
    std::string_view line = text.substr(at, stop - at);
    at = stop + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    double v[8];
    Element e;
    if (line.starts_with("hp1 ") && Numbers(line.substr(4), v) == 2) {
      startX = v[0];
      startY = v[1];
      continue;
    }
    if (line.starts_with("lc")) colour = line.size() > 2 ? line[2] - '0' : 0;
    if (line.starts_with("ci ") && Numbers(line.substr(3), v) == 7) {
      // Only the two ends are worked out; v[5] and v[6] are not used. For 127 102 2 270 360 1 0
      // they are (127, 100) and (129, 102).
      const double r = v[2], sa = v[3] * std::numbers::pi / 180, ea = v[4] * std::numbers::pi / 180;
      e = {v[0] + r * std::cos(sa), v[1] + r * std::sin(sa), v[0] + r * std::cos(ea),
           v[1] + r * std::sin(ea)};
    } else if (!line.empty() && (line[0] == '-' || (line[0] >= '0' && line[0] <= '9')) &&
               Numbers(line, v) == 4) {
      e = {v[0], v[1], v[2], v[3]};
    } else {
      rest.emplace_back(line, -1);
      continue;
    }
    const int k = static_cast<int>(elements.size());
    // Assigning the braces above resets colour to 0, so it has to be set after them.
    e.colour = colour;
    elements.push_back(e);
    ends.push_back({e.x1, e.y1});
    ends.push_back({e.x2, e.y2});
    rest.emplace_back(line, k);  // put back unless the walk takes it
  }

  // The ends in a grid of thousandths, then the walk from the end nearest the indicated point.
  // A hash of the cells, each bucket a list of ends through `next`.
  std::size_t buckets = 1;
  while (buckets < 2 * ends.size()) buckets *= 2;
  std::vector<int> head(buckets, -1), next(ends.size(), -1);
  // Going from the last end to the first leaves the lowest index at the head of each bucket, so
  // the walk prefers the element stored earliest.
  for (int i = static_cast<int>(ends.size()) - 1; i >= 0; --i) {
    int& first =
        head[Key(ends[static_cast<std::size_t>(i)].x, ends[static_cast<std::size_t>(i)].y) &
             (buckets - 1)];
    next[static_cast<std::size_t>(i)] = first;
    first = i;
  }
  int at = -1;
  double best = 0;
  for (int i = 0; i < static_cast<int>(ends.size()); ++i) {
    const double d = std::hypot(ends[i].x - startX, ends[i].y - startY);
    // Equal distances keep the earlier end. Without any ends, at stays -1 and no walk takes place.
    if (at < 0 || d < best) {
      at = i;
      best = d;
    }
  }
  std::vector<int> chain;
  while (at >= 0) {
    const int other = at % 2 == 0 ? at + 1 : at - 1;
    const Element& walked = elements[static_cast<std::size_t>(at / 2)];
    // Marked before the search, so that the element cannot follow itself; each step uses up one
    // element, so the walk ends even on a closed curve.
    elements[static_cast<std::size_t>(at / 2)].used = true;
    chain.push_back(at);
    at = -1;
    for (int i = head[Key(ends[other].x, ends[other].y) & (buckets - 1)]; i >= 0;
         i = next[static_cast<std::size_t>(i)]) {
      const End& e = ends[static_cast<std::size_t>(i)];
      const Element& owner = elements[static_cast<std::size_t>(i / 2)];
      if (!owner.used && owner.colour == walked.colour && std::fabs(e.x - ends[other].x) <= 1e-10 &&
          std::fabs(e.y - ends[other].y) <= 1e-10) {
        at = i;
        break;
      }
    }
  }

  // Dashes along the chain, each element taken as its chord.
  std::string out = "\xEF\xBB\xBFhd\r\n";
  out.reserve(bytes.size() + bytes.size() / 4);
  for (const auto& [line, element] : rest) {
    if (element >= 0 && elements[static_cast<std::size_t>(element)].used) continue;
    out.append(line);
    out.append("\r\n");
  }
  const double period = solid + blank;
  double along = 0;
  for (const int a : chain) {
    const Element& e = elements[static_cast<std::size_t>(a / 2)];
    const bool forward = a % 2 == 0;
    const double x0 = forward ? e.x1 : e.x2, y0 = forward ? e.y1 : e.y2;
    const double x1 = forward ? e.x2 : e.x1, y1 = forward ? e.y2 : e.y1;
    const double chord = std::hypot(x1 - x0, y1 - y0);
    // The first dash starts at the next multiple of the period, which must be positive. With 3
    // solid and 2 blank, a chord of 3 entered at 3 has a dash from 2 to its end; the next, entered
    // at 6, would start at 4 and gets none.
    for (double s = std::ceil(along / period) * period - along; s < chord; s += period) {
      const double t0 = s / chord, t1 = std::min(s + solid, chord) / chord;
      AppendNumber(out, x0 + (x1 - x0) * t0);
      out += ' ';
      AppendNumber(out, y0 + (y1 - y0) * t0);
      out += ' ';
      AppendNumber(out, x0 + (x1 - x0) * t1);
      out += ' ';
      AppendNumber(out, y0 + (y1 - y0) * t1);
      out += "\r\n";
    }
    along += chord;
  }
  // Opened only once the answer is complete, because truncating discards the input.
  std::ofstream answer(folder + "/JWC_TEMP.TXT", std::ios::binary | std::ios::trunc);
  answer.write(out.data(), static_cast<std::streamsize>(out.size()));
  // The flush brings out write errors before the result is taken; a failed open also gives false.
  return static_cast<bool>(answer.flush());
}
