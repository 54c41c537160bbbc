# Cryptographic primitives, encodings and the sealed envelope. Depends on nothing but the base
# library, so the stand-in backend can link it for its side of the wire.
add_library(zelvo_crypto STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/core/utils/crypto.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/utils/crypto_utils.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/utils/crypto_envelope.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/utils/base58.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/utils/encoding.cpp
)
target_link_libraries(zelvo_crypto PUBLIC zelvo_base OpenSSL::Crypto)
zelvo_register_area(zelvo_crypto)
