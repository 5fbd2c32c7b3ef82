#include "XlZipReader.h"

#include "XlTypes.h"

#include <minizip/unzip.h>

#include <cstring>

namespace {

voidpf ZCALLBACK memOpen(voidpf, const void* filename, int mode)
{
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    auto* source = static_cast<XlZipReader::Source*>(const_cast<void*>(filename));
    source->position = 0;
    return source;
}

uLong ZCALLBACK memRead(voidpf, voidpf stream, void* buf, uLong size)
{
    auto* source = static_cast<XlZipReader::Source*>(stream);
    const qint64 available = source->data->size() - source->position;
    const qint64 n = qBound<qint64>(0, qint64(size), available);
    if (n > 0)
        std::memcpy(buf, source->data->constData() + source->position, size_t(n));
    source->position += n;
    return uLong(n);
}

uLong ZCALLBACK memWrite(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK memTell(voidpf, voidpf stream)
{
    return ZPOS64_T(static_cast<XlZipReader::Source*>(stream)->position);
}

long ZCALLBACK memSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* source = static_cast<XlZipReader::Source*>(stream);
    const qint64 size = source->data->size();
    if (offset > ZPOS64_T(size))
        return -1;
    qint64 base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        base = 0;
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        base = source->position;
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        base = size;
        break;
    default:
        return -1;
    }
    // Offsets are unsigned; from the end minizip passes the distance back.
    const qint64 target = origin == ZLIB_FILEFUNC_SEEK_END ? size - qint64(offset) : base + qint64(offset);
    if (target < 0 || target > size)
        return -1;
    source->position = target;
    return 0;
}

int ZCALLBACK memClose(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK memError(voidpf, voidpf)
{
    return 0;
}

QString normalName(QString name)
{
    while (name.startsWith(u'/'))
        name.remove(0, 1);
    return name.toLower();
}

} // namespace

XlZipReader::~XlZipReader()
{
    close();
}

void XlZipReader::close()
{
    endEntry();
    if (m_zip)
        unzClose(static_cast<unzFile>(m_zip));
    m_zip = nullptr;
    m_entries.clear();
    m_order.clear();
    m_totalRead = 0;
    m_passedBound = false;
}

bool XlZipReader::open(const QByteArray& data, QString* error)
{
    close();
    m_data = data;
    m_source.data = &m_data;
    m_source.position = 0;

    zlib_filefunc64_def functions;
    functions.zopen64_file = memOpen;
    functions.zread_file = memRead;
    functions.zwrite_file = memWrite;
    functions.ztell64_file = memTell;
    functions.zseek64_file = memSeek;
    functions.zclose_file = memClose;
    functions.zerror_file = memError;
    functions.opaque = nullptr;

    unzFile zip = unzOpen2_64(&m_source, &functions);
    if (!zip) {
        *error = QStringLiteral("The file is not a zip archive or its directory is damaged");
        return false;
    }
    m_zip = zip;

    int status = unzGoToFirstFile(zip);
    while (status == UNZ_OK) {
        if (m_entries.size() >= XlLimits::maxZipEntries) {
            close();
            *error = QStringLiteral("The archive holds too many entries: more than %1")
                         .arg(XlLimits::maxZipEntries);
            m_passedBound = true;
            return false;
        }
        char name[1024];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK) {
            *error = QStringLiteral("The archive's directory is damaged");
            close();
            return false;
        }
        unz64_file_pos position;
        unzGetFilePos64(zip, &position);
        name[sizeof(name) - 1] = '\0';
        Entry entry;
        entry.name = QString::fromUtf8(name, qsizetype(qMin<uLong>(info.size_filename, sizeof(name) - 1)));
        entry.directoryPosition = position.pos_in_zip_directory;
        entry.fileNumber = position.num_of_file;
        entry.compressedSize = qint64(qMin<quint64>(info.compressed_size, quint64(data.size())));
        const QString key = normalName(entry.name);
        if (!m_entries.contains(key)) {
            m_entries.insert(key, entry);
            m_order.append(entry.name);
        }
        status = unzGoToNextFile(zip);
    }
    if (status != UNZ_END_OF_LIST_OF_FILE) {
        *error = QStringLiteral("The archive's directory is damaged");
        close();
        return false;
    }
    return true;
}

bool XlZipReader::contains(const QString& name) const
{
    return m_entries.contains(normalName(name));
}

qint64 XlZipReader::compressedSize(const QString& name) const
{
    const auto it = m_entries.constFind(normalName(name));
    return it == m_entries.cend() ? -1 : it->compressedSize;
}

QStringList XlZipReader::names() const
{
    return m_order;
}

bool XlZipReader::read(const QString& name, QByteArray* out, QString* error)
{
    out->clear();
    if (!beginEntry(name, error))
        return false;
    char buffer[65536];
    for (;;) {
        const qint64 n = readEntry(buffer, sizeof(buffer), error);
        if (n < 0) {
            out->clear();
            return false;
        }
        if (n == 0)
            return true;
        out->append(buffer, n);
    }
}

void XlZipReader::failEntry(QString* error, const QString& message)
{
    *error = message;
    endEntry();
}

bool XlZipReader::beginEntry(const QString& name, QString* error)
{
    endEntry();
    const auto it = m_entries.constFind(normalName(name));
    if (!m_zip || it == m_entries.constEnd()) {
        *error = QStringLiteral("The archive has no entry %1").arg(name);
        return false;
    }
    unzFile zip = static_cast<unzFile>(m_zip);
    unz64_file_pos position;
    position.pos_in_zip_directory = it->directoryPosition;
    position.num_of_file = it->fileNumber;
    unz_file_info64 info;
    if (unzGoToFilePos64(zip, &position) != UNZ_OK
        || unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        *error = QStringLiteral("The archive entry %1 cannot be found").arg(name);
        return false;
    }
    if (info.flag & 1) {
        *error = QStringLiteral("The archive entry %1 is encrypted").arg(name);
        return false;
    }
    if (info.compression_method != 0 && info.compression_method != Z_DEFLATED) {
        *error = QStringLiteral("The archive entry %1 uses an unknown compression").arg(name);
        return false;
    }
    // The inflater stops at the declared size, so an entry that declares more than is left of
    // the bounds is refused before any of it is inflated.
    if (info.uncompressed_size > quint64(XlLimits::maxEntryBytes)) {
        *error = QStringLiteral("The archive entry %1 is too large: it declares %2 bytes, more than the %3 "
                                "an entry may inflate to")
                     .arg(name)
                     .arg(info.uncompressed_size)
                     .arg(XlLimits::maxEntryBytes);
        m_passedBound = true;
        return false;
    }
    if (info.uncompressed_size > quint64(m_maxTotal - m_totalRead)) {
        *error = QStringLiteral("The archive entry %1 is too large: it declares %2 bytes, more than the %3 "
                                "left of the %4 that the parts read may inflate to%5")
                     .arg(name)
                     .arg(info.uncompressed_size)
                     .arg(m_maxTotal - m_totalRead)
                     .arg(m_maxTotal)
                     .arg(m_maxTotalSetBy);
        m_passedBound = true;
        return false;
    }
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        *error = QStringLiteral("The archive entry %1 cannot be opened").arg(name);
        return false;
    }
    m_entry = name;
    m_entryRead = 0;
    return true;
}

qint64 XlZipReader::readEntry(char* out, qint64 maxSize, QString* error)
{
    if (m_entry.isEmpty()) {
        *error = QStringLiteral("No archive entry is being read");
        return -1;
    }
    unzFile zip = static_cast<unzFile>(m_zip);
    const int n = unzReadCurrentFile(zip, out, unsigned(qBound(qint64(0), maxSize, qint64(1) << 20)));
    if (n < 0) {
        failEntry(error, QStringLiteral("The archive entry %1 is damaged").arg(m_entry));
        return -1;
    }
    if (n == 0) {
        const QString name = m_entry;
        m_entry.clear();
        if (unzCloseCurrentFile(zip) != UNZ_OK) {
            *error = QStringLiteral("The archive entry %1 is damaged (check sum)").arg(name);
            return -1;
        }
        return 0;
    }
    // The declared size is a hint only; the bounds are checked on what inflates.
    if (m_entryRead + n > XlLimits::maxEntryBytes) {
        failEntry(error,
            QStringLiteral(
                "The archive entry %1 is too large: it inflates past the %2 bytes an entry may have")
                .arg(m_entry)
                .arg(XlLimits::maxEntryBytes));
        m_passedBound = true;
        return -1;
    }
    if (m_totalRead + n > m_maxTotal) {
        failEntry(error,
            QStringLiteral("The archive entry %1 is too large: the parts read inflate past the %2 bytes "
                           "allowed for them%3")
                .arg(m_entry)
                .arg(m_maxTotal)
                .arg(m_maxTotalSetBy));
        m_passedBound = true;
        return -1;
    }
    m_entryRead += n;
    m_totalRead += n;
    return n;
}

void XlZipReader::endEntry()
{
    if (!m_entry.isEmpty() && m_zip)
        unzCloseCurrentFile(static_cast<unzFile>(m_zip));
    m_entry.clear();
}
