/*
 * Implements an XML settings document on tinyxml2. Groups and arrays are elements marked with a
 * type attribute, and values are untyped elements holding one text node. Array items are children
 * named a1, a2 and so on, with an untyped size element giving the count. open() or parse() loads a
 * document, and checkRoot() pushes the root as the first entry of levels_, a stack that
 * beginGroup/beginArray push onto and endGroup/endArray pop. currentElement() resolves the
 * innermost level, or its selected item, for every read and write, and closing a level deletes the
 * childless elements beneath its path. A failed save keeps its bytes in a process-wide table that
 * the next open() of that path prefers while the settings generation is unchanged.
 */
#include "jsettings_imp.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "atomic_file.h"
#include "config_paths.h"
#include "settings_text.h"

using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

namespace {

const char kTypeAttr[] = "type";
const char kGroup[] = "group";
const char kArray[] = "array";
const char kSize[] = "size";
const char kDeclaration[] = "xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"";

// A group and an array may share a name with each other and with a value, so the match is on the
// type attribute as well as the name; the first such child wins.
XMLElement* findTyped(XMLElement* parent, const std::string& name, const char* type) {
    for (XMLElement* e = parent->FirstChildElement(name.c_str()); e != nullptr;
         e = e->NextSiblingElement(name.c_str())) {
        const char* t = e->Attribute(kTypeAttr);
        if (t != nullptr && std::strcmp(t, type) == 0) {
            return e;
        }
    }
    return nullptr;
}

// Values are the children that carry no type attribute.
const XMLElement* findUntyped(const XMLElement* parent, const std::string& name) {
    for (const XMLElement* e = parent->FirstChildElement(name.c_str()); e != nullptr;
         e = e->NextSiblingElement(name.c_str())) {
        if (e->Attribute(kTypeAttr) == nullptr) {
            return e;
        }
    }
    return nullptr;
}

XMLElement* findUntyped(XMLElement* parent, const std::string& name) {
    return const_cast<XMLElement*>(findUntyped(static_cast<const XMLElement*>(parent), name));
}

bool allNames(const std::vector<std::string>& parts) {
    for (const std::string& p : parts) {
        if (!SettingsText::isXmlName(p)) {
            return false;
        }
    }
    return true;
}

// Counts the node and its element ancestors; the document node ends the walk, so the root element
// has depth 1.
int depthOf(const XMLNode* node) {
    int depth = 0;
    for (const XMLNode* n = node; n != nullptr && n->ToElement() != nullptr; n = n->Parent()) {
        ++depth;
    }
    return depth;
}

// error: the errno of a file that is there but cannot be read (0 for one that is missing, too
// large or no file).
bool readWholeFile(const std::string& path, std::string& out, int& error) {
    error = 0;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        // A missing file is not a problem to report: it simply loads as nothing.
        error = errno == ENOENT ? 0 : errno;
        return false;
    }
    // Directories, other non-regular files and oversize files are refused with error 0, so they
    // are not reported either.
    if (!S_ISREG(st.st_mode) || st.st_size > JSettingsImp::kMaxFileSize) {
        return false;
    }
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // Some stream failures leave errno at 0; EIO is used then, so the failure is still
        // reported.
        error = errno != 0 ? errno : EIO;
        return false;
    }
    std::ostringstream buf;
    buf << in.rdbuf();
    if (in.bad()) {
        return false;
    }
    out = buf.str();
    // The file may have grown after stat(), so the size is checked again on what was read.
    return out.size() <= static_cast<size_t>(JSettingsImp::kMaxFileSize);
}

std::string folderOf(const std::string& path) {
    // For "dir/file.vnk" this gives "dir"; a bare file name gives ".".
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The documents whose file could not be written, by path, for the rest of the run (or until the
// folder is set anew): the stores go on with their defaults and the user's edits although the
// settings folder cannot be used.
struct HeldDocument {
    // The settings generation when the bytes were held; a lookup under a later generation drops
    // the entry.
    std::uint64_t generation;
    std::string bytes;
};
// Never destroyed: a process's stores are let go at exit, after statics made later than them,
// and one that cannot write its folder then still holds its document here.
std::mutex& heldMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}
std::map<std::string, HeldDocument>& heldDocuments() {
    static auto* held = new std::map<std::string, HeldDocument>;
    return *held;
}

bool heldDocument(const std::string& path, std::string& out) {
    std::lock_guard<std::mutex> lock(heldMutex());
    auto it = heldDocuments().find(path);
    if (it == heldDocuments().end()) {
        return false;
    }
    // The folder was set anew since, so the entry is erased and the file itself is read instead.
    if (it->second.generation != ConfigPaths::generation()) {
        heldDocuments().erase(it);
        return false;
    }
    out = it->second.bytes;
    return true;
}

void holdDocument(const std::string& path, std::string bytes) {
    std::lock_guard<std::mutex> lock(heldMutex());
    // A later failed write of the same path replaces the earlier bytes.
    heldDocuments()[path] = HeldDocument{ConfigPaths::generation(), std::move(bytes)};
}

void dropHeldDocument(const std::string& path) {
    std::lock_guard<std::mutex> lock(heldMutex());
    heldDocuments().erase(path);
}

}  // namespace

// Whitespace in text nodes is kept, so values with leading or trailing spaces read back unchanged.
JSettingsImp::JSettingsImp() : doc_(true, tinyxml2::PRESERVE_WHITESPACE) {}

JSettingsImp::~JSettingsImp() = default;

void JSettingsImp::addDeclaration() {
    doc_.InsertFirstChild(doc_.NewDeclaration(kDeclaration));
}

int JSettingsImp::open(const std::string& path, const std::string& rootName) {
    // The old level stack points into the document that is about to be cleared, so it goes first.
    clearLevels();
    path_ = path;
    rootName_ = rootName;
    doc_.Clear();
    std::string text;
    bool read = heldDocument(path, text);  // newer than the file it could not replace
    if (!read) {
        int error = 0;
        read = readWholeFile(path, text, error);
        if (error != 0) {
            ConfigPaths::reportProblem(folderOf(path), error);
        }
    }
    if (!read || doc_.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        doc_.Clear();
        status_ = kStatusNotLoaded;
        // Marked saved, so save() does not write the emptied document over a file that could not
        // be read or parsed.
        saved_ = true;
        return status_;
    }
    return checkRoot();
}

int JSettingsImp::parse(const std::string& text, const std::string& rootName) {
    clearLevels();
    // Unlike open(), path_ is left as it was, so save() still targets the last opened file.
    rootName_ = rootName;
    doc_.Clear();
    if (doc_.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        doc_.Clear();
        status_ = kStatusBadRoot;
        saved_ = true;
        return status_;
    }
    // A parsed text without a declaration gets one, so it serializes like a loaded file.
    if (doc_.FirstChild() == nullptr || doc_.FirstChild()->ToDeclaration() == nullptr) {
        addDeclaration();
    }
    return checkRoot();
}

int JSettingsImp::checkRoot() {
    XMLElement* root = doc_.FirstChildElement();
    // The root must carry exactly the expected name; otherwise no level is pushed, and every later
    // read, write and group call finds no current element and does nothing.
    if (root == nullptr || root->Name() == nullptr || root->Name()[0] == '\0' ||
        rootName_ != root->Name()) {
        status_ = kStatusBadRoot;
        saved_ = true;
        return status_;
    }
    SettingsLevel level;
    level.element = root;
    level.path.push_back(rootName_);
    levels_.push_back(level);
    status_ = kStatusOk;
    // A freshly loaded document counts as unsaved, so the first save() after open writes it back.
    saved_ = false;
    return status_;
}

int JSettingsImp::reset() {
    clearLevels();
    doc_.Clear();
    addDeclaration();
    if (!SettingsText::isXmlName(rootName_)) {
        // No element may get a name that would make the saved file unreadable.
        status_ = kStatusBadRoot;
        saved_ = true;
        return status_;
    }
    XMLElement* root = doc_.NewElement(rootName_.c_str());
    doc_.InsertEndChild(root);
    SettingsLevel level;
    level.element = root;
    level.path.push_back(rootName_);
    levels_.push_back(level);
    status_ = kStatusOk;
    saved_ = false;
    return 0;
}

std::string JSettingsImp::serialize() {
    // The mark is written here for every file; the printer would add a second one for a
    // document that was loaded with it.
    doc_.SetBOM(false);
    // compact is false, so the file is written indented.
    tinyxml2::XMLPrinter printer(nullptr, false);
    doc_.Print(&printer);
    std::string bytes("\xEF\xBB\xBF");
    // CStrSize() counts the closing NUL, hence the -1.
    bytes.append(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
    return bytes;
}

int JSettingsImp::writeTo(const std::string& path) {
    // What an installed program ships is read only: a save leaves it as it is.
    if (ConfigPaths::isShipped(path)) {
        // Returns 1 like a skipped save; saved_ stays as it was.
        return 1;
    }
    std::string bytes = serialize();
    // errno is cleared first, so a failure that sets none can be told apart and reported as EIO.
    errno = 0;
    if (!AtomicFile::write(path, bytes, fileMode_)) {
        const int error = errno != 0 ? errno : EIO;
        // The bytes are kept, so the next open() of this path in this process gets the edits
        // instead of the older file.
        holdDocument(path, std::move(bytes));
        ConfigPaths::reportProblem(folderOf(path), error);
        return 1;
    }
    // After a good write the file is current again, so any held copy goes.
    dropHeldDocument(path);
    saved_ = true;
    return 0;
}

int JSettingsImp::save() {
    if (path_.empty()) {
        return kStatusNotLoaded;
    }
    // 1 means there was nothing to write.
    if (saved_) {
        return 1;
    }
    return writeTo(path_);
}

// path_ is not changed, so later save() calls still go to the opened file.
int JSettingsImp::saveAs(const std::string& path) {
    if (path.empty()) {
        return kStatusNotLoaded;
    }
    if (saved_) {
        return 1;
    }
    return writeTo(path);
}

int JSettingsImp::copyTo(JSettingsImp& target, const std::string& rootName) const {
    // The target is rebuilt around a fresh root of the given name; if reset() refuses that name,
    // the target has no level and nothing is copied.
    target.rootName_ = rootName;
    target.reset();
    const XMLElement* root = levels_.empty() ? doc_.FirstChildElement() : levels_.front().element;
    if (root == nullptr || target.levels_.empty()) {
        return 0;
    }
    XMLElement* targetRoot = target.levels_.front().element;
    // Clones are made in the target's own document, since tinyxml2 nodes belong to the document
    // that made them.
    for (const XMLNode* n = root->FirstChild(); n != nullptr; n = n->NextSibling()) {
        targetRoot->InsertEndChild(n->DeepClone(&target.doc_));
    }
    return 0;
}

void JSettingsImp::finish() {
    // Closing the innermost level prunes empty elements before the save; the second save() returns
    // 1 once the first has written.
    if (status_ == kStatusOk && !levels_.empty()) {
        closeInnermost();
        save();
    }
    save();
}

XMLElement* JSettingsImp::currentElement(bool create) {
    if (levels_.empty()) {
        return nullptr;
    }
    SettingsLevel& level = levels_.back();
    // Group levels, and arrays before their first setArrayIndex (index 0), read and write the
    // level element itself.
    if (!level.isArray || level.index <= 0) {
        return level.element;
    }
    if (level.itemElement != nullptr) {
        return level.itemElement;
    }
    XMLElement* item = nullptr;
    // With sequential indices the next item is usually the sibling after the previous one, so no
    // scan from the start is needed; e.g. after a3, a4 follows directly.
    if (level.previousItem != nullptr) {
        XMLElement* next = level.previousItem->NextSiblingElement();
        if (next != nullptr && level.item == next->Name()) {
            item = next;
        }
    }
    if (item == nullptr) {
        // Otherwise the first child with the item's name is used, e.g. a2 for index 1.
        item = level.element->FirstChildElement(level.item.c_str());
    }
    if (item == nullptr) {
        // Readers pass create false, so reading a missing item does not add it.
        if (!create) {
            return nullptr;
        }
        item = doc_.NewElement(level.item.c_str());
        level.element->InsertEndChild(item);
    }
    level.itemElement = item;
    return item;
}

// Called whenever elements are deleted, since any level's cached item pointers may name one of
// them.
void JSettingsImp::forgetItems() {
    for (SettingsLevel& level : levels_) {
        level.itemElement = nullptr;
        level.previousItem = nullptr;
    }
}

bool JSettingsImp::canCreate(const XMLElement* start, size_t levels) const {
    // E.g. from the root (depth 1), opening "a/b" reaches depth 3, which is allowed only when
    // kMaxDepth is at least 3.
    return depthOf(start) + static_cast<long long>(levels) <= kMaxDepth;
}

XMLElement* JSettingsImp::appendElement(XMLElement* parent, const std::string& name,
                                        const char* type) {
    XMLElement* e = doc_.NewElement(name.c_str());
    if (type != nullptr) {
        e->SetAttribute(kTypeAttr, type);
    }
    parent->InsertEndChild(e);
    return e;
}

bool JSettingsImp::openLevel(const std::vector<std::string>& components, bool isArray, int count) {
    XMLElement* start = currentElement();
    if (start == nullptr) {
        return false;
    }
    // Components that are not XML names are left out silently; the rest are still opened.
    std::vector<std::string> names;
    for (const std::string& c : components) {
        if (SettingsText::isXmlName(c)) {
            names.push_back(c);
        }
    }
    // A level that would go too deep is opened on start itself with an empty path, so closing it
    // prunes nothing.
    if (!canCreate(start, names.size())) {
        names.clear();
    }
    XMLElement* element = start;
    bool creating = false;
    for (size_t i = 0; i < names.size(); ++i) {
        const bool last = i + 1 == names.size();
        const char* type = (last && isArray) ? kArray : kGroup;
        // Nothing can exist below a newly appended element, so the search is skipped.
        XMLElement* child = creating ? nullptr : findTyped(element, names[i], type);
        if (child == nullptr) {
            // Past the first missing group every later component is created.
            if (!last) {
                creating = true;
            }
            child = appendElement(element, names[i], type);
        }
        element = child;
    }
    SettingsLevel level;
    level.element = element;
    level.isArray = isArray;
    level.index = isArray ? 0 : -1;
    level.count = count;
    // path holds the names actually opened; closeInnermost walks up through that many elements.
    level.path = names;
    levels_.push_back(level);
    return true;
}

void JSettingsImp::closeInnermost() {
    if (levels_.empty()) {
        return;
    }
    // Copied before pop_back destroys the stack entry.
    SettingsLevel level = levels_.back();
    levels_.pop_back();
    XMLNode* node = level.element;
    // Walks from the level element up through as many elements as the level opened and deletes
    // childless children at each step. For a group opened as "a/b", it first cleans b, then a,
    // which removes b if b is still empty. a itself waits for an enclosing level to close.
    for (size_t i = 0; i < level.path.size() && node != nullptr; ++i) {
        XMLElement* element = node->ToElement();
        if (element == nullptr) {
            break;
        }
        std::vector<XMLElement*> empty;
        for (XMLElement* c = element->FirstChildElement(); c != nullptr;
             c = c->NextSiblingElement()) {
            if (c->NoChildren()) {
                empty.push_back(c);
            }
        }
        for (XMLElement* c : empty) {
            element->DeleteChild(c);
        }
        if (!empty.empty()) {
            saved_ = false;
            forgetItems();
        }
        node = element->Parent();
    }
}

bool JSettingsImp::beginGroup(const std::string& key) {
    openLevel(SettingsText::splitKey(key), false, -1);
    return true;
}

bool JSettingsImp::endGroup() {
    // The root level is never closed by endGroup.
    if (levels_.size() <= 1) {
        return false;
    }
    // endGroup does not close an array; only endArray does.
    if (levels_.back().isArray) {
        return true;
    }
    closeInnermost();
    return true;
}

int JSettingsImp::beginArray(const std::string& key) {
    if (!openLevel(SettingsText::splitKey(key), true, -1)) {
        return 0;
    }
    std::string text;
    // An array without a size value reads as empty, but its level stays pushed, so endArray must
    // still follow.
    if (!readIn(levels_.back().element, kSize, text)) {
        return 0;
    }
    // Negative sizes read as 0, and large ones are capped at kMaxArraySize.
    int size = SettingsText::parseInt32(text);
    if (size < 0) {
        return 0;
    }
    return size > kMaxArraySize ? kMaxArraySize : size;
}

void JSettingsImp::beginWriteArray(const std::string& key, int size) {
    // A known size is written at once, and count -1 stops tracking. A negative size starts count
    // at 0, and setArrayIndex raises it to the highest index + 1 for endArray to write.
    if (!openLevel(SettingsText::splitKey(key), true, size >= 0 ? -1 : 0)) {
        return;
    }
    XMLElement* array = levels_.back().element;
    if (size >= 0) {
        writeIn(array, kSize, std::to_string(size));
        return;
    }
    // Old size values go until endArray writes the tracked count; existing items stay in place.
    std::vector<XMLElement*> sizes;
    for (XMLElement* e = array->FirstChildElement(kSize); e != nullptr;
         e = e->NextSiblingElement(kSize)) {
        sizes.push_back(e);
    }
    for (XMLElement* e : sizes) {
        array->DeleteChild(e);
    }
    if (!sizes.empty()) {
        saved_ = false;
    }
}

int JSettingsImp::setArrayIndex(int index) {
    if (levels_.size() <= 1) {
        return -1;
    }
    SettingsLevel& level = levels_.back();
    // A group level is no array; an item number must stay a valid, positive int.
    if (!level.isArray || index < 0 || index == INT32_MAX) {
        return -1;
    }
    if (level.itemElement != nullptr) {
        level.previousItem = level.itemElement;
    }
    level.itemElement = nullptr;
    // index holds the item number, one above the caller's index, so 0 keeps meaning that no item
    // is selected; e.g. setArrayIndex(2) selects element a3.
    level.index = index + 1;
    level.item = "a" + std::to_string(index + 1);
    // Grows only while counting, that is, after beginWriteArray with a negative size.
    if (level.count != -1 && index + 1 > level.count) {
        level.count = index + 1;
    }
    return index;
}

void JSettingsImp::endArray() {
    if (levels_.size() <= 1 || !levels_.back().isArray) {
        return;
    }
    SettingsLevel& level = levels_.back();
    // A read array, or one written with a known size, has count -1 and gets no size here.
    if (level.count != -1) {
        writeIn(level.element, kSize, std::to_string(level.count));
    }
    closeInnermost();
}

bool JSettingsImp::readIn(const XMLElement* element, const std::string& name, std::string& text) {
    const XMLElement* value = findUntyped(element, name);
    if (value == nullptr) {
        return false;
    }
    const XMLNode* first = value->FirstChild();
    // A value with no text, or with empty text, reads as missing, so callers get their default.
    if (first == nullptr || first->ToText() == nullptr || first->Value() == nullptr ||
        first->Value()[0] == '\0') {
        return false;
    }
    text = first->Value();
    return true;
}

void JSettingsImp::writeIn(XMLElement* element, const std::string& name, const std::string& text) {
    XMLElement* value = findUntyped(element, name);
    if (value == nullptr) {
        value = appendElement(element, name, nullptr);
    }
    // Old content is replaced by one text node; the document is marked unsaved even when the text
    // is unchanged.
    value->DeleteChildren();
    value->InsertEndChild(doc_.NewText(text.c_str()));
    saved_ = false;
}

bool JSettingsImp::openValueGroup(const std::vector<std::string>& components, bool& opened) {
    opened = false;
    XMLElement* current = currentElement();
    // Unlike openLevel, one component that is not a name rejects the whole key.
    if (current == nullptr || !allNames(components) || !canCreate(current, components.size())) {
        return false;
    }
    // For "a/b/c" the groups a/b are opened as one level and c is the value inside it; a one-part
    // key needs no level.
    if (components.size() > 1) {
        std::vector<std::string> groups(components.begin(), components.end() - 1);
        if (!openLevel(groups, false, -1)) {
            return false;
        }
        opened = true;
    }
    return true;
}

bool JSettingsImp::readText(const std::string& key, std::string& text) {
    const std::vector<std::string> components = SettingsText::splitKey(key);
    // A missing item holds no value; reading it must not grow the array.
    if (currentElement(false) == nullptr) {
        return false;
    }
    bool opened = false;
    if (!openValueGroup(components, opened)) {
        return false;
    }
    // currentElement() is now the opened group, or else the level's element or its selected item.
    bool found = readIn(currentElement(), components.back(), text);
    if (opened) {
        closeInnermost();
    }
    return found;
}

void JSettingsImp::writeText(const std::string& key, const std::string& text) {
    const std::vector<std::string> components = SettingsText::splitKey(key);
    bool opened = false;
    if (!openValueGroup(components, opened)) {
        return;
    }
    writeIn(currentElement(), components.back(), text);
    if (opened) {
        closeInnermost();
    }
}

void JSettingsImp::remove(const std::string& key) {
    XMLElement* current = currentElement();
    if (current == nullptr) {
        return;
    }
    // Removed elements may be cached items of an open array.
    forgetItems();
    // The key is trimmed but not split: only direct children with exactly that name go, whether
    // groups, arrays or values.
    const std::string name = SettingsText::trim(key);
    // An empty key clears everything under the current element.
    if (name.empty()) {
        if (!current->NoChildren()) {
            current->DeleteChildren();
            saved_ = false;
        }
        return;
    }
    std::vector<XMLElement*> doomed;
    for (XMLElement* e = current->FirstChildElement(name.c_str()); e != nullptr;
         e = e->NextSiblingElement(name.c_str())) {
        doomed.push_back(e);
    }
    for (XMLElement* e : doomed) {
        current->DeleteChild(e);
    }
    if (!doomed.empty()) {
        saved_ = false;
    }
}

std::vector<std::string> JSettingsImp::childGroups() {
    std::vector<std::string> names;
    XMLElement* current = currentElement();
    if (current == nullptr) {
        return names;
    }
    for (const XMLElement* e = current->FirstChildElement(); e != nullptr;
         e = e->NextSiblingElement()) {
        const char* t = e->Attribute(kTypeAttr);
        // Arrays are not listed as groups.
        if (t != nullptr && std::strcmp(t, kGroup) == 0) {
            names.emplace_back(e->Name());
        }
    }
    return names;
}

std::vector<std::string> JSettingsImp::childKeys() {
    std::vector<std::string> names;
    XMLElement* current = currentElement();
    if (current == nullptr) {
        return names;
    }
    for (const XMLElement* e = current->FirstChildElement(); e != nullptr;
         e = e->NextSiblingElement()) {
        // At an array level with no item selected, this also lists size and the item elements,
        // since they carry no type.
        if (e->Attribute(kTypeAttr) == nullptr) {
            names.emplace_back(e->Name());
        }
    }
    return names;
}

std::string JSettingsImp::toString() const {
    if (levels_.empty()) {
        return std::string();
    }
    tinyxml2::XMLPrinter printer(nullptr, false);
    // Prints only the innermost level's element, not its selected array item.
    levels_.back().element->Accept(&printer);
    return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
}
