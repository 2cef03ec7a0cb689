#pragma once
// The one random source of the game. Seeded by the start-up, reseeded by tests.
#include <cstdint>
#include <random>

namespace engine {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) : gen_(seed) {}
  void seed(std::uint64_t s) { gen_.seed(s); }
  // A real number in [0, 1).
  double operator()() { return std::uniform_real_distribution<double>(0.0, 1.0)(gen_); }
  // An integer in [1, n]; n < 1 gives 1.
  long long operator()(long long n) { return n < 1 ? 1 : (*this)(1, n); }
  // An integer in [a, b]; the bounds are swapped when a > b.
  long long operator()(long long a, long long b) {
    if (a > b) std::swap(a, b);
    return std::uniform_int_distribution<long long>(a, b)(gen_);
  }
  std::mt19937_64& generator() { return gen_; }

 private:
  std::mt19937_64 gen_;
};

}  // namespace engine
