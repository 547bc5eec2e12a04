// The start-up baseline: a program that does nothing, linked statically.
int main() {
  return 0;
}
