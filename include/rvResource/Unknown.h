/// \file
/// The object model: interface ids and the IrvUnknown base of every interface.
///
/// Every object the library hands out is reached through an abstract interface
/// derived from IrvUnknown. There is no reference counting: Release destroys the
/// object at once (the resource service alone ignores it), and the caller must
/// not use the pointer afterwards. Interfaces declare no virtual destructor,
/// because the slot order of every interface is part of the binary contract.
///
/// Example:
///
/// \code
/// void* object = nullptr;
/// if (unknown->QueryInterface(NrvCore::IID_IrvUnknown, &object) == 0) {
///   // object is the object's primary interface pointer
/// }
/// \endcode
#ifndef RVRESOURCE_UNKNOWN_H_
#define RVRESOURCE_UNKNOWN_H_

#include <cstdint>

namespace NrvCore {

/// A 16-byte interface id, compared byte for byte.
struct RvGuid {
  /// The first 4 bytes, as a 32-bit value.
  uint32_t Data1;
  /// The next 2 bytes, as a 16-bit value.
  uint16_t Data2;
  /// The next 2 bytes, as a 16-bit value.
  uint16_t Data3;
  /// The last 8 bytes, in order.
  uint8_t Data4[8];
};

/// True when every field of a and b is equal.
constexpr bool operator==(const RvGuid& a, const RvGuid& b) noexcept {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) {
    return false;
  }
  for (int i = 0; i < 8; ++i) {
    if (a.Data4[i] != b.Data4[i]) return false;
  }
  return true;
}

/// True when a and b differ in any field.
constexpr bool operator!=(const RvGuid& a, const RvGuid& b) noexcept { return !(a == b); }

/// The id every object of the library answers to:
/// {000000E9-0001-0001-0000-000000000001}.
inline constexpr RvGuid IID_IrvUnknown = {
    0x000000E9, 0x0001, 0x0001, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};

/// The base of every interface of the library. Release destroys the object at
/// once; there is no reference counting.
class IrvUnknown {
 public:
  /// Stores the object's primary interface pointer in *object and returns 0
  /// when the object answers to iid (every object answers to IID_IrvUnknown;
  /// the application also to IID_IrvResourceApplication, the service to
  /// IID_IrvResourceService); otherwise returns RES_E_NO_INTERFACE and leaves
  /// *object unchanged. A null object gives the class's null-pointer code:
  /// RES_E_NULL_POINTER for the resource service and a Genius manager,
  /// RES_E_INVALID_ARG for every other object. Touches no file.
  virtual int32_t QueryInterface(const RvGuid& iid, void** object) = 0;
  /// Destroys the object (and what it owns) at once and returns 0; the pointer,
  /// and every pointer borrowed from the object, are invalid afterwards. Saves
  /// nothing. The resource service alone ignores it.
  virtual int32_t Release() = 0;

 protected:
  ~IrvUnknown() = default;
};

}  // namespace NrvCore

namespace NrvResource {

/// The id of IrvResourceApplication: {F5E8E78E-2938-42B1-8249-704815646B89}.
inline constexpr NrvCore::RvGuid IID_IrvResourceApplication = {
    0xF5E8E78E, 0x2938, 0x42B1, {0x82, 0x49, 0x70, 0x48, 0x15, 0x64, 0x6B, 0x89}};

/// The id of IrvResourceService, under which rvf_InitializeResource registers
/// the service: {53668555-5604-473D-8949-EA1ED8E95109}.
inline constexpr NrvCore::RvGuid IID_IrvResourceService = {
    0x53668555, 0x5604, 0x473D, {0x89, 0x49, 0xEA, 0x1E, 0xD8, 0xE9, 0x51, 0x09}};

}  // namespace NrvResource

#endif  // RVRESOURCE_UNKNOWN_H_
