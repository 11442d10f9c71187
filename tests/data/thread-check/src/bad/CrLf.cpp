// CR LF line ends: the compiler joins a line that ends in a backslash before its CR LF to the
// next one, as it does one that ends in a backslash before its LF.
void Start() {
  std::thr\
ead t([] {});
}
