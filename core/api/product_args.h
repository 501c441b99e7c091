// The product fields of a catalogue or stock call's parameters, read one way for every method
// that takes them.
#pragma once

#include "core/api/args.h"
#include "core/stock/catalogue.h"

namespace marovi {

inline ProductFields productFields(const Args& a) {
  return {.genericName = a.text("genericName"),
          .brandName = a.optionalText("brandName"),
          .category = a.optionalText("category"),
          .formulation = a.optionalText("formulation"),
          .requiresPrescription = a.value("requiresPrescription") == true,
          .barcode = a.optionalText("barcode"),
          .defaultExpiry = a.optionalText("defaultExpiry"),
          .defaultCostPrice = a.optionalNumber("defaultCostPrice"),
          .defaultSalePrice = a.optionalNumber("defaultSalePrice"),
          .lowStockThreshold = a.optionalInteger("lowStockThreshold"),
          .notifyThreshold = a.optionalInteger("notifyThreshold")};
}

}  // namespace marovi
