/*
 * Computes MD5 digests and hexadecimal text and runs block ciphers through OpenSSL. Both cipher
 * functions only choose an algorithm; runCipher does the work in either direction, with a key
 * block from keyBuffer, and answers nothing if any step fails.
 */
#include "modules/Utility/Classes/Additions/DataAdditions.h"

#include <openssl/evp.h>

#include <array>
#include <memory>

namespace NSDataAdditions {

namespace {

// At most 32 bytes are copied into a zero-filled block, so the last byte is always zero. "abc"
// gives three bytes followed by 30 zeros.
std::array<unsigned char, 33> keyBuffer(const QString& key)
{
    std::array<unsigned char, 33> buffer{};
    const QByteArray utf8 = key.toUtf8();
    std::copy_n(utf8.constData(), std::min<qsizetype>(utf8.size(), 32), buffer.begin());
    return buffer;
}

std::optional<QByteArray> runCipher(const EVP_CIPHER* cipher, const QByteArray& data, const QString& key, bool encrypt)
{
    if (!cipher)
        return std::nullopt;
    const auto keyBytes = keyBuffer(key);
    // The unique_ptr frees the context on every return path.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx || EVP_CipherInit_ex(ctx.get(), cipher, nullptr, keyBytes.data(), nullptr, encrypt ? 1 : 0) != 1)
        return std::nullopt;
    EVP_CIPHER_CTX_set_padding(ctx.get(), 1);
    // Padding can add a whole block: 16 bytes under AES encrypt to 32, and the buffer holds 16 +
    // 16 + 16 = 48.
    QByteArray out(data.size() + EVP_CIPHER_block_size(cipher) + 16, Qt::Uninitialized);
    int written = 0;
    int last = 0;
    auto* outPtr = reinterpret_cast<unsigned char*>(out.data());
    // The final step writes behind what the update produced, and on decryption it also checks the
    // padding.
    if (EVP_CipherUpdate(ctx.get(), outPtr, &written, reinterpret_cast<const unsigned char*>(data.constData()),
                         int(data.size()))
            != 1
        || EVP_CipherFinal_ex(ctx.get(), outPtr + written, &last) != 1)
        return std::nullopt;
    // For 20 bytes encrypted with AES, the update writes 16 and the final step 16, so 32 remain.
    out.truncate(written + last);
    return out;
}

} // namespace

QString md5Hash(const QByteArray& data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.constData(), size_t(data.size()), digest, &length, EVP_md5(), nullptr) != 1)
        return QString();
    // MD5 fills 16 bytes of the digest buffer, and only those are converted.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}

QString data2HexString(const QByteArray& data)
{
    if (data.isEmpty())
        return QString();
    return QString::fromLatin1(data.toHex().toUpper());
}

std::optional<QByteArray> AES256EncryptWithKey(const QByteArray& data, const QString& key, bool encrypt)
{
    return runCipher(EVP_aes_128_ecb(), data, key, encrypt);
}

std::optional<QByteArray> DES256EncryptWithKey(const QByteArray& data, const QString& key, bool encrypt)
{
    return runCipher(EVP_des_ede3_ecb(), data, key, encrypt);
}

} // namespace NSDataAdditions
