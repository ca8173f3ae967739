/*
 * Supplies the product's fixed texts; the full name is put together from the others, giving
 * "Penlark version 0.2.0".
 */
#include "core/product.h"

namespace varnex {

wstring product_name() {
  return u"Penlark";
}
wstring product_version() {
  return u"0.2.0";
}
wstring full_product_version() {
  return product_version();
}
wstring full_product_name() {
  return product_name() + u" version " + full_product_version();
}
wstring website_url() {
  return u"https://penlark.example";
}

}  // namespace varnex
