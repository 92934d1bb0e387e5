#include "tests/network/formats/random_values.h"

#include <gtest/gtest.h>

#include <numbers>

namespace vorn::test {
namespace {

using T = NetworkDataType;
using M = NetworkCompression;

constexpr double kPi = std::numbers::pi;

template <class Element, class Allocator, class Make>
void FillArray(AutoArray<Element, Allocator>& array, int count, Make make) {
  for (int i = 0; i < count; ++i) array.Add(make());
}

}  // namespace

bool IsExactlySized(T type) {
  return type != T::BoolArray && type != T::IntRefArray && type != T::TransferAmmoInfoArray &&
         type != T::NetworkInputMessageData;
}

FloatRange RangeOf(M method) {
  switch (method) {
    case M::UnitByte:
      return {0.0, 1.0, 0.5 / 254};
    case M::DoubleUnitByte:
      return {0.0, 2.0, 0.5 / 127};
    case M::SignedUnitByte:
      return {-1.0, 1.0, 0.5 / 127};
    case M::AngleByte:
      return {-kPi, kPi, kPi / 254};
    // The variable-length step counts do not clamp: values outside the
    // range come back too.
    case M::UnitVarInt:
      return {-3.0, 3.0, 0.5 / 254};
    case M::AngleVarInt:
      return {-3 * kPi, 3 * kPi, kPi / 254};
    case M::Fixed8:
      return {-127.0, 127.0, 0.5 / 256};
    default:
      return {0.0, 0.0, 0.0};  // raw bits
  }
}

void ValueMaker::Fill(T type, M method, void* value) {
  switch (type) {
    case T::Bool:
      *static_cast<bool*>(value) = Bits() & 1;
      break;
    case T::Byte:
      *static_cast<uint8_t*>(value) = static_cast<uint8_t>(Bits());
      break;
    case T::Integer:
    case T::Time:
      *static_cast<int32_t*>(value) = Int();
      break;
    case T::Int64:
      *static_cast<int64_t*>(value) = Int64();
      break;
    case T::Float:
      *static_cast<float*>(value) = Float(method);
      break;
    case T::String:
      *static_cast<RString*>(value) = Text(method);
      break;
    case T::StringB:
      *static_cast<InternedString*>(value) = Text(method).CStr();
      break;
    case T::RawData:
      FillArray(*static_cast<NetworkRawData*>(value), Count(40),
                [&] { return static_cast<uint8_t>(Bits()); });
      break;
    case T::Vector:
      *static_cast<Vector3*>(value) = Vector(method);
      break;
    case T::Matrix:
    case T::RawMatrix:
      *static_cast<Matrix3*>(value) = Matrix(method);
      break;
    case T::Quaternion: {
      auto& q = *static_cast<Quaternion*>(value);
      q = {Float(M::None), Float(M::None), Float(M::None), Float(M::None)};
      break;
    }
    case T::BoolArray:
      FillArray(*static_cast<NetworkBoolArray*>(value), Count(40),
                [&] { return (Bits() & 1) != 0; });
      break;
    case T::IntArray:
      FillArray(*static_cast<NetworkIntArray*>(value), Count(20), [&] { return Int(); });
      break;
    case T::FloatArray:
      FillArray(*static_cast<NetworkFloatArray*>(value), Count(20), [&] { return Float(method); });
      break;
    case T::StringArray:
      FillArray(*static_cast<NetworkStringArray*>(value), Count(10), [&] { return Text(method); });
      break;
    case T::StringList:
      // The reader wants eight bytes per element, so only longer texts fit.
      FillArray(*static_cast<NetworkStringArray*>(value), Count(10), [&] {
        std::string text(static_cast<size_t>(Uniform(7, 20)), 'x');
        for (char& c : text) c = static_cast<char>(Uniform(1, 127));
        return RString(text.c_str());
      });
      break;
    case T::StringBArray:
      FillArray(*static_cast<NetworkStringBArray*>(value), Count(10),
                [&] { return InternedString(Text(method).CStr()); });
      break;
    case T::Sentence: {
      auto& sentence = *static_cast<NetworkSentence*>(value);
      FillArray(sentence.words, Count(8), [&] {
        return NetworkSentenceWord{Text(method), Float(method)};
      });
      break;
    }
    case T::Ref:
      *static_cast<NetworkRef*>(value) = Ref();
      break;
    case T::RefArray:
      FillArray(*static_cast<NetworkRefArray*>(value), Count(10), [&] { return Ref(); });
      break;
    case T::IntRefArray:
      FillArray(*static_cast<NetworkIntRefArray*>(value), Count(10), [&] {
        return NetworkIntRef{Int(), Ref()};
      });
      break;
    case T::Block16Array:
      FillArray(*static_cast<NetworkBlock16Array*>(value), Count(5), [&] {
        NetworkBlock16 block;
        for (uint8_t& b : block.bytes) b = static_cast<uint8_t>(Bits());
        return block;
      });
      break;
    case T::LocalizedString:
      *static_cast<NetworkLocalizedString*>(value) = {Text(method), Int()};
      break;
    case T::LocalizedStringArray:
      FillArray(*static_cast<NetworkLocalizedStringArray*>(value), Count(6), [&] {
        return NetworkLocalizedString{Text(method), Int()};
      });
      break;
    case T::Variables: {
      auto& variables = *static_cast<NetworkVariables*>(value);
      variables.owner = Ref();
      FillArray(variables.variables, Count(5), [&] {
        NetworkVariable variable;
        variable.name = Text(M::Compact);
        FillArray(variable.value, Count(9), [&] { return static_cast<uint8_t>(Bits()); });
        return variable;
      });
      break;
    }
    case T::SynchronizedVariables:
      FillArray(*static_cast<NetworkSynchronizedVariables*>(value), Count(5), [&] {
        NetworkSynchronizedVariable variable;
        variable.name = Text(M::Compact);
        variable.value = Float(M::UnitVarInt);
        variable.expression = Text(M::Compact);
        return variable;
      });
      break;
    case T::TransferAmmoInfoArray:
      FillArray(*static_cast<NetworkTransferAmmoInfoArray*>(value), Count(6), [&] {
        return NetworkTransferAmmoInfo{{1, 2, 3}, Int(), Float(M::SignedUnitByte)};
      });
      break;
    case T::NetworkInputMessageData: {
      auto& data = *static_cast<NetworkInputMessageData*>(value);
      data.header = Int();
      const auto axis = [&] { return NetworkInputAxis{Bits(), Float(M::Fixed8)}; };
      FillArray(data.entries, Count(4), [&] {
        NetworkInputEntry entry;
        entry.id = Bits();
        entry.flags = Bits() & 0x1F;
        FillArray(entry.axes, Count(3), axis);
        FillArray(entry.buttonPairs, Count(3), [&] {
          return NetworkInputButtonPair{Bits(), (Bits() & 1) != 0, (Bits() & 1) != 0};
        });
        FillArray(entry.buttons, Count(3), [&] {
          return NetworkInputButton{Bits(), (Bits() & 1) != 0};
        });
        FillArray(entry.secondAxes, Count(3), axis);
        entry.target.value = Bits();
        entry.target.ref = Ref();
        FillArray(entry.target.data, Count(5), [&] { return static_cast<uint8_t>(Bits()); });
        return entry;
      });
      break;
    }
    default:
      FAIL() << "no maker for type " << static_cast<int>(type);
  }
}

}  // namespace vorn::test
