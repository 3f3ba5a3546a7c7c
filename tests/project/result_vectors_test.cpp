// Tests of the growable vector and the fixed matrix of Doubles.
#include "project/result_vectors.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lirvo {
namespace {

// Checks the growable vector and the fixed matrix of doubles through their public calls. The
// vector extends itself with zeros when an index lies past its end, even on a read, while the
// matrix throws ERangeError for an index outside its size. The helper below writes indexes 0, 1, 2
// and so on into an empty vector, so it relies on that growth itself. Each test builds its own
// objects and shares no state with the others.
TDoubleVector VectorOf(std::initializer_list<double> values) {
  TDoubleVector v;
  int i = 0;
  for (double value : values) v.SetValue(i++, value);
  return v;
}

TEST(DoubleVector, ReadingAndWritingBeyondTheEndGrowsWithZeros) {
  TDoubleVector v;
  EXPECT_EQ(v.Count(), 0);
  // The read itself grows the vector: asking for index 5 leaves a count of 6, so GetValue is not a
  // pure query.
  EXPECT_EQ(v.GetValue(5), 0.0);
  EXPECT_EQ(v.Count(), 6);

  v.AddValue(7, 2.5);
  v.AddValue(7, 1.0);
  EXPECT_EQ(v.Count(), 8);
  EXPECT_EQ(v.GetValue(7), 3.5);
  EXPECT_EQ(v.GetValue(6), 0.0);

  // The count is 16 bits wide: index 65534 is the last reachable one.
  v.SetValue(65534, 1.0);
  EXPECT_EQ(v.Count(), 65535);
  EXPECT_THROW(v.GetValue(65535), ERangeError);
  EXPECT_THROW(v.SetValue(-1, 1.0), ERangeError);
  EXPECT_THROW(v.SetCount(65536), ERangeError);
  // The three refused calls must leave the count untouched.
  EXPECT_EQ(v.Count(), 65535);
}

TEST(DoubleVector, ShrinkingDropsElementsAndRegrowingYieldsZeros) {
  TDoubleVector v = VectorOf({1, 2, 3, 4, 5});
  v.SetCount(3);
  EXPECT_EQ(v.Count(), 3);
  // The 4 and 5 cut off above must not reappear when the count returns to 5.
  v.SetCount(5);
  EXPECT_EQ(v.GetValue(2), 3.0);
  EXPECT_EQ(v.GetValue(3), 0.0);
  EXPECT_EQ(v.GetValue(4), 0.0);

  // Clear zeroes the values but keeps the count, unlike SetCount(0).
  v.Clear();
  EXPECT_EQ(v.Count(), 5);
  EXPECT_EQ(v.Sum(), 0.0);
  TDoubleVector empty;
  empty.Clear();
  EXPECT_EQ(empty.Count(), 0);
}

TEST(DoubleVector, WholeVectorOperations) {
  TDoubleVector v = VectorOf({3, -4, 12});
  EXPECT_EQ(v.Sum(), 11.0);
  // sqrt(9 + 16 + 144) = sqrt(169) = 13, exact in a double.
  EXPECT_EQ(v.Betrag(), 13.0);
  EXPECT_EQ(v.Min(), -4.0);
  EXPECT_EQ(v.Max(), 12.0);

  TDoubleVector w = VectorOf({1, 2, 3});
  EXPECT_EQ(v.KreuzProd(w), 3.0 - 8.0 + 36.0);  // element 0 takes part

  v.SkalMult(2);
  EXPECT_EQ(v.GetValue(0), 6.0);
  EXPECT_EQ(v.GetValue(2), 24.0);
  // v holds 6, -8, 24 here, so taking away 1, 2, 3 gives 5, -10, 21.
  v.SubVector(w);
  EXPECT_EQ(v.GetValue(0), 5.0);
  EXPECT_EQ(v.GetValue(1), -10.0);
  EXPECT_EQ(v.GetValue(2), 21.0);
}

TEST(DoubleVector, ShorterArgumentsGrowAndContributeZeros) {
  TDoubleVector v = VectorOf({1, 1, 1});
  TDoubleVector a = VectorOf({5, 6});
  v.AddVector(a);
  EXPECT_EQ(a.Count(), 3);
  EXPECT_EQ(v.GetValue(0), 6.0);
  EXPECT_EQ(v.GetValue(1), 7.0);
  EXPECT_EQ(v.GetValue(2), 1.0);
}

TEST(DoubleVector, EmptyVector) {
  TDoubleVector v;
  EXPECT_THROW(v.Sum(), ERangeError);
  EXPECT_THROW(v.Betrag(), ERangeError);
  EXPECT_THROW(v.SkalMult(2), ERangeError);
  TDoubleVector a = VectorOf({1});
  EXPECT_THROW(v.SubVector(a), ERangeError);
  v.AddVector(a);  // nothing to add to
  EXPECT_EQ(v.Count(), 0);

  // Min on an empty vector returns 0 and leaves one element behind instead of throwing as Sum
  // does. Max therefore needs the fresh vector u.
  EXPECT_EQ(v.Min(), 0.0);
  EXPECT_EQ(v.Count(), 1);
  TDoubleVector u;
  EXPECT_EQ(u.Max(), 0.0);
  EXPECT_EQ(u.Count(), 1);
}

TEST(DoubleMatrix, FixedSizeRefusesIndexesOutside) {
  TDoubleMatrix m(21, 2);
  EXPECT_EQ(m.CountX(), 21);
  EXPECT_EQ(m.CountY(), 2);
  m.SetValue(20, 1, 4.0);
  m.AddValue(20, 1, 0.5);
  EXPECT_EQ(m.GetValue(20, 1), 4.5);
  EXPECT_EQ(m.GetValue(0, 0), 0.0);

  // Each pair breaks one bound of one axis; 21 and 2 equal the counts and so are the first indexes
  // outside.
  for (auto [x, y] : {std::pair{21, 0}, {0, 2}, {-1, 0}, {0, -1}}) {
    EXPECT_THROW(m.GetValue(x, y), ERangeError) << x << "," << y;
    EXPECT_THROW(m.SetValue(x, y, 1), ERangeError) << x << "," << y;
    EXPECT_THROW(m.AddValue(x, y, 1), ERangeError) << x << "," << y;
  }
  TDoubleMatrix empty(0, 3);
  EXPECT_THROW(empty.Min(), ERangeError);
}

TEST(DoubleMatrix, ColumnsAndRowsFromVectors) {
  TDoubleMatrix m(21, 2);
  TDoubleVector v;
  for (int i = 0; i < 21; ++i) v.SetValue(i, i + 1.0);
  m.SetVectorX(v, 1, 2);
  for (int i = 0; i < 21; ++i) {
    EXPECT_EQ(m.GetValue(i, 1), 2.0 * (i + 1));
    EXPECT_EQ(m.GetValue(i, 0), 0.0);
  }
  EXPECT_THROW(m.SetVectorX(v, 2, 1), ERangeError);

  TDoubleVector row;  // shorter than a row: grows, fills zeros
  m.SetVectorY(row, 3, 5);
  EXPECT_EQ(row.Count(), 2);
  EXPECT_EQ(m.GetValue(3, 1), 0.0);
  EXPECT_THROW(m.SetVectorY(row, 21, 1), ERangeError);
}

TEST(DoubleMatrix, WholeMatrixOperations) {
  TDoubleMatrix m(2, 3);
  TDoubleMatrix a(2, 3);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) {
      m.SetValue(i, j, 10.0 * i + j);
      a.SetValue(i, j, 1.0);
    }
  EXPECT_EQ(m.Min(), 0.0);
  EXPECT_EQ(m.Max(), 12.0);
  m.Sub(a);
  EXPECT_EQ(m.GetValue(0, 0), -1.0);
  m.SkalMult(2);
  EXPECT_EQ(m.GetValue(1, 2), 22.0);
  m.Add(a);
  // -1 doubled is -2, and adding 1 gives -1 again.
  EXPECT_EQ(m.GetValue(0, 0), -1.0);  // index 0 takes part in Add

  TDoubleMatrix small(1, 3);
  EXPECT_THROW(m.Sub(small), ERangeError);
  EXPECT_EQ(m.GetValue(0, 0), -1.0);  // refused before any change
  m.Clear();
  EXPECT_EQ(m.Max(), 0.0);
  EXPECT_EQ(m.Min(), 0.0);
}

}  // namespace
}  // namespace lirvo
