/*
 * Hands out checksum calculators through a replaceable factory, with a built-in CRC factory used
 * while none is installed.
 */
#include "exprscript/sum_calculator.h"

#include "core/name_hash_crc.h"

namespace {

// Not owned: an installed factory must stay alive until it is replaced.
SumCalculatorFunctions* gInstalled = nullptr;

CRCSumCalculatorFunctions& CrcFactory() {
  static CRCSumCalculatorFunctions factory;
  return factory;
}

}  // namespace

void CRCSumCalculator::Reset() {
  value_ = kNameHashStart;
}

void CRCSumCalculator::Add(const void* data, size_t size) {
  if (data == nullptr) return;
  value_ = NameHashUpdate(value_, data, size);
}

uint32_t CRCSumCalculator::GetResult() const {
  // Leaves the running value as it is, so more data can be added after a result is read.
  return ~value_;
}

std::unique_ptr<SumCalculator> SumCalculatorFunctions::CreateCalculator() const {
  return std::make_unique<SumCalculator>();
}

std::unique_ptr<SumCalculator> CRCSumCalculatorFunctions::CreateCalculator() const {
  return std::make_unique<CRCSumCalculator>();
}

SumCalculatorFunctions& SumCalculatorFactory() {
  return gInstalled != nullptr ? *gInstalled : CrcFactory();
}

SumCalculatorFunctions* InstallSumCalculatorFactory(SumCalculatorFunctions* factory) {
  // Taken before the overwrite and resolved through the fallback, so it is never null and can be
  // passed back later to restore the earlier choice.
  SumCalculatorFunctions* const previous = &SumCalculatorFactory();
  gInstalled = factory;
  return previous;
}
