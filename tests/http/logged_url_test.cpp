#include "http/logged_url.h"

#include <gtest/gtest.h>

#include <utility>

TEST(logged_url_test, user_info_is_cut_from_the_authority_only) {
  const std::pair<const char*, const char*> rows[] = {
      {"https://cloud.example/api", "https://cloud.example/api"},
      {"https://ann@cloud.example/api", "https://cloud.example/api"},
      {"https://ann:secret@cloud.example", "https://cloud.example"},
      {"HTTPS://a:b@c@cloud.example:1/x", "HTTPS://cloud.example:1/x"},  // up to the last "@"
      {"//ann:secret@cloud.example/x", "//cloud.example/x"},
      {"https://cloud.example/users/a@b.example", "https://cloud.example/users/a@b.example"},
      {"https://cloud.example?to=a@b", "https://cloud.example?to=a@b"},
      {"https://cloud.example#a@b", "https://cloud.example#a@b"},
      {"mailto:ann@cloud.example", "mailto:ann@cloud.example"},  // no authority
      {"", ""},
  };
  for (const auto& [url, logged] : rows)
    EXPECT_EQ(varnex::net::logged_url(url), logged) << url;
}
