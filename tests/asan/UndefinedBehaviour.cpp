// Undefined behaviour in an address-sanitizer build, which checks undefined behaviour too: the
// check ubsan_ends_the_run wants the program ended as a failure, never going on to its end.
#include <climits>
#include <cstdio>

int main(int argc, char**) {
  volatile int big = INT_MAX;
  const int past = big + argc;  // argc is 1: an overflow the compiler cannot see coming
  std::printf("went on past undefined behaviour: %d\n", past);
  return 0;
}
