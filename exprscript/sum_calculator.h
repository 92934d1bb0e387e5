#pragma once
// Checksums over the texts that loaders feed them. The neutral calculator
// keeps nothing; the CRC calculator runs the program's name-hash CRC-32.

#include <cstddef>
#include <cstdint>
#include <memory>

class SumCalculator {
 public:
  virtual ~SumCalculator() = default;
  virtual void Reset() {}
  virtual void Add(const void* data, size_t size) {}
  virtual uint32_t GetResult() const { return 0; }
};

class CRCSumCalculator final : public SumCalculator {
 public:
  // Starts reset.
  CRCSumCalculator() { Reset(); }
  void Reset() override;
  void Add(const void* data, size_t size) override;
  // The running value inverted.
  uint32_t GetResult() const override;

 private:
  uint32_t value_ = 0;
};

class SumCalculatorFunctions {
 public:
  virtual ~SumCalculatorFunctions() = default;
  virtual std::unique_ptr<SumCalculator> CreateCalculator() const;
};

class CRCSumCalculatorFunctions final : public SumCalculatorFunctions {
 public:
  std::unique_ptr<SumCalculator> CreateCalculator() const override;
};

// The installed factory; never null (the CRC one until another is installed).
SumCalculatorFunctions& SumCalculatorFactory();
// Installing null restores the CRC factory; returns the one installed before.
SumCalculatorFunctions* InstallSumCalculatorFactory(SumCalculatorFunctions* factory);
