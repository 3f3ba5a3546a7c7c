/*
 * Keeps result numbers in flat arrays of doubles, as a vector that grows and a matrix that
 * doesn't. Vector elements are fetched through EnsureIndex, so even a read may lengthen the
 * vector, and operations on two vectors run over the receiver's length while reading the argument
 * through its GetValue. Matrix indexes pass through Offset, which checks them and turns them into
 * a position in one row-by-row array. Range errors carry the routine name handed down by the
 * calling method.
 */
#include "project/result_vectors.h"

#include "core/errors.h"

#include <cmath>
#include <string>

namespace lirvo {

namespace {

void CheckCount(int n, const char* routine) {
  // The limit itself is a valid count, unlike in CheckedIndex: 65535 elements are accepted, but
  // index 65535 would need 65536 and is refused.
  if (n < 0 || n > TDoubleVector::kMaxCount)
    throw ERangeError(std::string(routine) + ": count " + std::to_string(n) + " outside 0.." +
                      std::to_string(TDoubleVector::kMaxCount));
}

}  // namespace

// ---- TDoubleVector --------------------------------------------------------------------

TDoubleVector::TDoubleVector(int count) { SetCount(count); }

std::size_t TDoubleVector::CheckedIndex(int x, const char* routine) {
  // The count is a 16-bit number: index 65534 is the last one it can reach.
  if (x < 0 || x >= kMaxCount)
    throw ERangeError(std::string(routine) + ": index " + std::to_string(x) + " outside 0.." +
                      std::to_string(kMaxCount - 1));
  return static_cast<std::size_t>(x);
}

void TDoubleVector::RequireElements(const char* routine) const {
  if (FValues.empty()) throw ERangeError(std::string(routine) + ": empty vector");
}

void TDoubleVector::SetCount(int n) {
  CheckCount(n, "TDoubleVector.SetCount");
  FValues.resize(static_cast<std::size_t>(n), 0.0);
}

void TDoubleVector::EnsureIndex(int x) {
  const std::size_t i = CheckedIndex(x, "TDoubleVector.EnsureIndex");
  // With 3 elements, index 5 resizes to 6 and leaves zeros in elements 3 to 5, while index 1
  // changes nothing.
  if (i >= FValues.size()) FValues.resize(i + 1, 0.0);
}

double TDoubleVector::GetValue(int x) {
  EnsureIndex(x);
  return FValues[static_cast<std::size_t>(x)];
}

void TDoubleVector::SetValue(int x, double w) {
  EnsureIndex(x);
  FValues[static_cast<std::size_t>(x)] = w;
}

void TDoubleVector::AddValue(int x, double w) {
  EnsureIndex(x);
  FValues[static_cast<std::size_t>(x)] += w;
}

void TDoubleVector::Clear() {
  for (double& value : FValues) value = 0;
}

double TDoubleVector::Sum() const {
  RequireElements("TDoubleVector.Sum");
  double sum = 0;
  for (double value : FValues) sum += value;
  return sum;
}

double TDoubleVector::Betrag() const {
  RequireElements("TDoubleVector.Betrag");
  double sum = 0;
  for (double value : FValues) sum += value * value;
  return std::sqrt(sum);
}

void TDoubleVector::SkalMult(double r) {
  RequireElements("TDoubleVector.SkalMult");
  for (double& value : FValues) value *= r;
}

void TDoubleVector::AddVector(TDoubleVector& a) {
  // Extra elements of a longer argument are ignored. With own elements {1, 2, 3} and a = {10}, a
  // itself grows to {10, 0, 0} and the result is {11, 2, 3}.
  for (int i = 0; i < Count(); ++i) FValues[static_cast<std::size_t>(i)] += a.GetValue(i);
}

void TDoubleVector::SubVector(TDoubleVector& a) {
  RequireElements("TDoubleVector.SubVector");
  for (int i = 0; i < Count(); ++i) FValues[static_cast<std::size_t>(i)] -= a.GetValue(i);
}

double TDoubleVector::Min() {
  // GetValue rather than direct indexing supplies the start value, because it gives an empty
  // vector the element that is read here.
  double result = GetValue(0);
  for (double value : FValues)
    if (result > value) result = value;
  return result;
}

double TDoubleVector::Max() {
  double result = GetValue(0);
  for (double value : FValues)
    if (result < value) result = value;
  return result;
}

double TDoubleVector::KreuzProd(TDoubleVector& a) const {
  double sum = 0;
  // The const covers this vector only; a may be lengthened by the reads. {2, 3} with {4} gives 2 *
  // 4 + 3 * 0 = 8.
  for (int i = 0; i < Count(); ++i) sum += FValues[static_cast<std::size_t>(i)] * a.GetValue(i);
  return sum;
}

// ---- TDoubleMatrix --------------------------------------------------------------------

TDoubleMatrix::TDoubleMatrix(int x, int y) {
  CheckCount(x, "TDoubleMatrix.Create");
  CheckCount(y, "TDoubleMatrix.Create");
  FCountX = x;
  FCountY = y;
  // Both factors are widened before multiplying, because 65535 * 65535 exceeds a 32-bit int.
  FValues.assign(static_cast<std::size_t>(x) * static_cast<std::size_t>(y), 0.0);
}

std::size_t TDoubleMatrix::Offset(int x, int y, const char* routine) const {
  // Each index needs its own check: in a 2 x 3 matrix, (0, 4) would otherwise land on offset 4,
  // which is element (1, 1).
  if (x < 0 || x >= FCountX || y < 0 || y >= FCountY)
    throw ERangeError(std::string(routine) + ": index (" + std::to_string(x) + ", " + std::to_string(y) +
                      ") outside a " + std::to_string(FCountX) + " x " + std::to_string(FCountY) + " matrix");
  return static_cast<std::size_t>(x) * static_cast<std::size_t>(FCountY) + static_cast<std::size_t>(y);
}

double TDoubleMatrix::GetValue(int x, int y) const { return FValues[Offset(x, y, "TDoubleMatrix.GetValue")]; }

void TDoubleMatrix::SetValue(int x, int y, double w) { FValues[Offset(x, y, "TDoubleMatrix.SetValue")] = w; }

void TDoubleMatrix::AddValue(int x, int y, double w) { FValues[Offset(x, y, "TDoubleMatrix.AddValue")] += w; }

double TDoubleMatrix::Min() const {
  // Offset refuses (0, 0) when either size is 0, so a matrix without elements raises here before
  // anything is read.
  double result = FValues[Offset(0, 0, "TDoubleMatrix.Min")];
  for (double value : FValues)
    if (result > value) result = value;
  return result;
}

double TDoubleMatrix::Max() const {
  double result = FValues[Offset(0, 0, "TDoubleMatrix.Max")];
  for (double value : FValues)
    if (result < value) result = value;
  return result;
}

void TDoubleMatrix::RequireCovers(const TDoubleMatrix& a, const char* routine) const {
  // Checked before the first change, so that a refused call leaves the matrix as it was.
  if (a.FCountX < FCountX || a.FCountY < FCountY)
    throw ERangeError(std::string(routine) + ": a " + std::to_string(a.FCountX) + " x " + std::to_string(a.FCountY) +
                      " matrix does not cover a " + std::to_string(FCountX) + " x " + std::to_string(FCountY) +
                      " matrix");
}

void TDoubleMatrix::Sub(const TDoubleMatrix& a) {
  RequireCovers(a, "TDoubleMatrix.Sub");
  // Only the top left part of a larger matrix is used. Each matrix computes offsets with its own
  // column count: element (1, 0) is at offset 2 in a 2 x 2 matrix and at 4 in a 3 x 4 one.
  for (int i = 0; i < FCountX; ++i)
    for (int j = 0; j < FCountY; ++j) FValues[Offset(i, j, "TDoubleMatrix.Sub")] -= a.GetValue(i, j);
}

void TDoubleMatrix::Add(const TDoubleMatrix& a) {
  RequireCovers(a, "TDoubleMatrix.Add");
  for (int i = 0; i < FCountX; ++i)
    for (int j = 0; j < FCountY; ++j) FValues[Offset(i, j, "TDoubleMatrix.Add")] += a.GetValue(i, j);
}

void TDoubleMatrix::SkalMult(double r) {
  for (double& value : FValues) value *= r;
}

void TDoubleMatrix::Clear() {
  for (double& value : FValues) value = 0;
}

void TDoubleMatrix::SetVectorX(TDoubleVector& V, int y, double r) {
  // Checked ahead of the loop so that a refused call neither writes an element nor grows V. It
  // also catches a bad column when there are no rows and the loop would not run.
  if (y < 0 || y >= FCountY)
    throw ERangeError("TDoubleMatrix.SetVectorX: column " + std::to_string(y) + " outside 0.." +
                      std::to_string(FCountY - 1));
  for (int i = 0; i < FCountX; ++i) SetValue(i, y, V.GetValue(i) * r);
}

void TDoubleMatrix::SetVectorY(TDoubleVector& V, int x, double r) {
  if (x < 0 || x >= FCountX)
    throw ERangeError("TDoubleMatrix.SetVectorY: row " + std::to_string(x) + " outside 0.." +
                      std::to_string(FCountX - 1));
  for (int j = 0; j < FCountY; ++j) SetValue(x, j, V.GetValue(j) * r);
}

}  // namespace lirvo
