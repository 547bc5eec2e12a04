// A family's kernel set: each entry the generic algorithm over the family.
// A family with an algorithm of its own makes its set from its own entries
// and those of these it uses.
//
// Included by a family's file inside its own namespace and target region,
// after the other generic headers; it includes nothing itself.

template <class F>
std::size_t convert_plain_entry(const unsigned char* chars, std::size_t count,
                                unsigned char* pixels, std::size_t* filled, std::size_t wanted) {
  return convert_plain_row<F>(chars, count, pixels, filled, wanted);
}

template <class F>
void pack_entry(const unsigned char* pixels, unsigned char* packed, std::size_t bytes) {
  pack_row<F>(pixels, packed, bytes);
}

template <class F>
run_state scan_packed_row_entry(output_stream& out, const unsigned char* packed,
                                std::size_t bytes) {
  return scan_full_bytes<F>(out, packed, bytes);
}

template <class F>
const unsigned char* decode_codes_entry(const unsigned char* chars, const unsigned char* end,
                                        std::uint8_t* packed, std::size_t* filled,
                                        std::size_t size) {
  return decode_codes_by_window<F>(chars, end, packed, *filled, size);
}

template <class F>
kernel_set generic_kernel_set(const char* name) {
  return {name, convert_plain_entry<F>, pack_entry<F>, scan_packed_row_entry<F>,
          decode_codes_entry<F>};
}
