/// Two small numeric containers of the result layer: a vector of Doubles
/// that grows when an index beyond its end is read or written, and a matrix
/// of Doubles of fixed size that refuses indexes outside it.
#ifndef PROJECT_RESULT_VECTORS_H
#define PROJECT_RESULT_VECTORS_H

#include <cstddef>
#include <vector>

namespace lirvo {

/// A vector of Doubles indexed from 0 that grows on demand: reading or
/// writing an element beyond the end first extends the vector to it with
/// zeros. Its length is a 16-bit count, so the last reachable index is
/// 65534; any index outside 0..65534 raises ERangeError.
///
/// Whole-vector operations run over every element 0..Count() - 1. Elements of
/// an argument vector are read through its GetValue, so a shorter argument
/// grows to the needed length and contributes zeros.
class TDoubleVector {
 public:
  /// The most elements a vector holds.
  static constexpr int kMaxCount = 65535;

  /// An empty vector (Count 0).
  TDoubleVector() = default;
  /// A vector of `count` zeros; ERangeError outside 0..65535.
  explicit TDoubleVector(int count);

  int Count() const { return static_cast<int>(FValues.size()); }
  /// Resizes to `n` elements: new elements are 0, surplus elements are
  /// dropped. ERangeError outside 0..65535.
  void SetCount(int n);
  /// Grows the vector to x + 1 elements when x is beyond its end.
  /// ERangeError outside 0..65534.
  void EnsureIndex(int x);

  /// Element x; reading beyond the end grows the vector and yields 0.
  double GetValue(int x);
  /// Element x := w (growing first).
  void SetValue(int x, double w);
  /// Element x += w (growing first).
  void AddValue(int x, double w);

  /// Every element := 0; the count stays (an empty vector stays empty).
  void Clear();
  /// The sum of the elements; ERangeError for an empty vector.
  double Sum() const;
  /// The Euclidean length; ERangeError for an empty vector.
  double Betrag() const;
  /// Every element := element × r; ERangeError for an empty vector.
  void SkalMult(double r);
  /// Element i += a's element i for every own element (nothing when empty).
  void AddVector(TDoubleVector& a);
  /// Element i -= a's element i for every own element; ERangeError when empty.
  void SubVector(TDoubleVector& a);
  /// The smallest and the largest element, scanning from element 0. An empty
  /// vector is read at element 0: it grows to one element and yields 0.
  double Min();
  double Max();
  /// The sum of the products of corresponding elements over every own
  /// element 0..Count() - 1 (0 when empty).
  double KreuzProd(TDoubleVector& a) const;

 private:
  static std::size_t CheckedIndex(int x, const char* routine);
  void RequireElements(const char* routine) const;

  std::vector<double> FValues;
};

/// A matrix of Doubles of CountX rows (first index) by CountY columns
/// (second index), indexed from 0 in both directions. It never grows: every
/// index outside its size raises ERangeError naming the routine and index.
class TDoubleMatrix {
 public:
  /// An x by y matrix of zeros; ERangeError for a size outside 0..65535.
  TDoubleMatrix(int x, int y);

  int CountX() const { return FCountX; }
  int CountY() const { return FCountY; }

  double GetValue(int x, int y) const;
  void SetValue(int x, int y, double w);
  void AddValue(int x, int y, double w);

  /// The smallest and largest element, scanning row by row from (0, 0);
  /// ERangeError for a matrix without elements.
  double Min() const;
  double Max() const;
  /// Element (i, j) -= a's element (i, j); ERangeError when `a` is smaller.
  void Sub(const TDoubleMatrix& a);
  /// Element (i, j) += a's element (i, j); ERangeError when `a` is smaller.
  void Add(const TDoubleMatrix& a);
  /// Every element := element × r.
  void SkalMult(double r);
  /// Every element := 0.
  void Clear();
  /// Column y := V's elements 0..CountX() - 1 times r (V grows to that
  /// length). ERangeError for a column outside the matrix.
  void SetVectorX(TDoubleVector& V, int y, double r);
  /// Row x := V's elements 0..CountY() - 1 times r (V grows to that length).
  /// ERangeError for a row outside the matrix.
  void SetVectorY(TDoubleVector& V, int x, double r);

 private:
  std::size_t Offset(int x, int y, const char* routine) const;
  void RequireCovers(const TDoubleMatrix& a, const char* routine) const;

  int FCountX = 0;
  int FCountY = 0;
  std::vector<double> FValues;  // row by row
};

}  // namespace lirvo

#endif
