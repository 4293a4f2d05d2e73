#ifndef FRAMETICK_PTP2_ENDIAN_H
#define FRAMETICK_PTP2_ENDIAN_H
/* Byte order helpers the ptp2 sources expect from libgphoto2's configure step. */
#include <endian.h>
#include <stdint.h>

#define le16atoh(p) ((uint16_t)(((const uint8_t *)(p))[0] | ((uint16_t)((const uint8_t *)(p))[1] << 8)))
#define le32atoh(p) ((uint32_t)le16atoh(p) | ((uint32_t)le16atoh((const uint8_t *)(p) + 2) << 16))
#define le64atoh(p) ((uint64_t)le32atoh(p) | ((uint64_t)le32atoh((const uint8_t *)(p) + 4) << 32))
#define be16atoh(p) ((uint16_t)(((uint16_t)((const uint8_t *)(p))[0] << 8) | ((const uint8_t *)(p))[1]))
#define be32atoh(p) (((uint32_t)be16atoh(p) << 16) | (uint32_t)be16atoh((const uint8_t *)(p) + 2))
#define be64atoh(p) (((uint64_t)be32atoh(p) << 32) | (uint64_t)be32atoh((const uint8_t *)(p) + 4))

#define htole16a(p, x) do { uint8_t *b_ = (uint8_t *)(p); uint16_t v_ = (uint16_t)(x); \
	b_[0] = (uint8_t)v_; b_[1] = (uint8_t)(v_ >> 8); } while (0)
#define htole32a(p, x) do { uint8_t *b_ = (uint8_t *)(p); uint32_t v_ = (uint32_t)(x); \
	for (int i_ = 0; i_ < 4; ++i_) b_[i_] = (uint8_t)(v_ >> (8 * i_)); } while (0)
#define htole64a(p, x) do { uint8_t *b_ = (uint8_t *)(p); uint64_t v_ = (uint64_t)(x); \
	for (int i_ = 0; i_ < 8; ++i_) b_[i_] = (uint8_t)(v_ >> (8 * i_)); } while (0)
#define htobe16a(p, x) do { uint8_t *b_ = (uint8_t *)(p); uint16_t v_ = (uint16_t)(x); \
	b_[0] = (uint8_t)(v_ >> 8); b_[1] = (uint8_t)v_; } while (0)
#define htobe32a(p, x) do { uint8_t *b_ = (uint8_t *)(p); uint32_t v_ = (uint32_t)(x); \
	for (int i_ = 0; i_ < 4; ++i_) b_[i_] = (uint8_t)(v_ >> (8 * (3 - i_))); } while (0)
#define htobe64a(p, x) do { uint8_t *b_ = (uint8_t *)(p); uint64_t v_ = (uint64_t)(x); \
	for (int i_ = 0; i_ < 8; ++i_) b_[i_] = (uint8_t)(v_ >> (8 * (7 - i_))); } while (0)

#endif
