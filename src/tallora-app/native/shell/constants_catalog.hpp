// The scientific constants catalog as the pages receive it.
#pragma once

#include <string>

namespace tallora::shell {

/// {"version": "2022.1", "constants": [...]}: the 19 records in catalog order, each with its
/// texts in field order; `uncertainty` null for an exact constant. Built once.
const std::string& constants_catalog_json();

}  // namespace tallora::shell
