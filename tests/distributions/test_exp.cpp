#include <gtest/gtest.h>
TEST(Exp, Placeholder) {}
