// A family's kernel set made of the generic algorithm's entries. A family
// with an algorithm of its own makes its set from its own entries and those
// of these it uses.
//
// Included by a family's file inside its own namespace and target region,
// after the other generic headers; it includes nothing itself.

template <class F>
kernel_set generic_kernel_set(const char* name) {
  return {.name = name,
          .convert_plain = convert_plain_row<F>,
          .pack = pack_row<F>,
          .scan_packed_row = scan_packed_row<F>,
          .decode_codes = decode_codes<F>};
}
