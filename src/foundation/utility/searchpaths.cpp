/*
 * Turns relative file names into paths by trying an ordered list of directories, and can refuse
 * names that lead outside a root directory. The state sits in an Impl that each object owns: the
 * root, two source lists and the joined list that lookups and printing walk. exist() and qualify()
 * share one search, find(), while is_allowed() applies the confinement to candidates, results and
 * printed paths alike. Paths are stored as given and joined to the root only when used, so the
 * root may be set before or after them.
 */
#include "foundation/utility/searchpaths.h"

#include "foundation/platform/path.h"
#include "foundation/utility/string.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace bf = boost::filesystem;

namespace foundation
{

struct SearchPaths::Impl
{
    // What is_allowed() accepts: everything, the root and m_environment_paths, or the root alone.
    // Explicit paths never widen it.
    enum class Confinement { None, RootAndEnvironment, Root };

    std::string                 m_root_path;
    std::vector<std::string>    m_environment_paths;
    std::vector<std::string>    m_explicit_paths;
    // The environment paths, then the explicit ones, relative entries unresolved. A change to
    // either list must be carried over here, since find() reads only this one.
    std::vector<std::string>    m_all_paths;
    Confinement                 m_confinement = Confinement::None;

    void update_all_paths()
    {
        m_all_paths = m_environment_paths;
        m_all_paths.insert(m_all_paths.end(), m_explicit_paths.begin(), m_explicit_paths.end());
    }

    // True when the path may be used: always, unless confined, where it must lie inside
    // the root, or inside an environment path when these are allowed too, once symbolic
    // links and ".." are resolved.
    bool is_allowed(const bf::path& path) const
    {
        if (m_confinement == Confinement::None)
            return true;

        // Both sides are resolved before they are compared: with root /p, the path /p/../etc/x
        // becomes /etc/x and is refused, though its text starts with /p.
        boost::system::error_code ec;
        const bf::path root = bf::canonical(m_root_path, ec);
        if (ec)
            return false;

        // weakly_canonical() resolves the part that exists and only normalizes the rest, so a file
        // that does not exist can be checked too. A relative path is taken under the root, not the
        // current directory.
        const bf::path resolved = bf::weakly_canonical(bf::absolute(path, root), ec);
        if (ec)
            return false;

        if (lies_below(resolved, root))
            return true;

        if (m_confinement == Confinement::RootAndEnvironment)
        {
            for (const std::string& environment_path : m_environment_paths)
            {
                // Each call sets ec anew, so an environment folder that cannot be resolved is
                // skipped without affecting the next.
                const bf::path folder = bf::canonical(environment_path, ec);
                if (!ec && lies_below(resolved, folder))
                    return true;
            }
        }

        return false;
    }

    // The first allowed existing candidate, from the last path to the first, then root/name.
    bool find(const std::string& filepath, std::string& found, const std::string** found_in) const
    {
        // Backwards, so that the path added last wins: with /a and /b both holding x.png, /b/x.png
        // is found.
        for (auto i = m_all_paths.rbegin(); i != m_all_paths.rend(); ++i)
        {
            const bf::path path(*i);
            const bf::path directory =
                !m_root_path.empty() && !path.has_root_directory()
                    ? bf::path(m_root_path) / path
                    : path;
            const bf::path candidate = directory / filepath;

            // A candidate that exists but is refused does not end the search; an earlier path may
            // still supply the name.
            if (bf::exists(candidate) && is_allowed(candidate))
            {
                // found_in points into m_all_paths and holds only until that list changes; the
                // null set below tells that the root itself supplied the file.
                found = candidate.string();
                *found_in = &*i;
                return true;
            }
        }

        if (!m_root_path.empty())
        {
            const bf::path candidate = bf::path(m_root_path) / filepath;

            if (bf::exists(candidate) && is_allowed(candidate))
            {
                found = candidate.string();
                *found_in = nullptr;
                return true;
            }
        }

        return false;
    }
};

ExceptionPathOutsideRoot::ExceptionPathOutsideRoot(const char* root_path, const char* filepath)
  : StringException(("refusing a path that leads outside the directory " + std::string(root_path)).c_str(), filepath)
{
}

char SearchPaths::environment_path_separator()
{
    return ':';
}

char SearchPaths::osl_path_separator()
{
    return ':';
}

SearchPaths::SearchPaths()
  : impl(new Impl())
{
}

SearchPaths::SearchPaths(const char* envvar, const char separator)
  : impl(new Impl())
{
    const char* value = std::getenv(envvar);

    if (value != nullptr)
    {
        std::vector<std::string> pieces;
        split(value, std::string(1, separator), pieces);

        // With ':' as separator, /a::b:/c gives /a and /c: the empty piece and the relative b are
        // dropped.
        for (const std::string& piece : pieces)
        {
            if (!piece.empty() && bf::path(piece).has_root_directory())
                impl->m_environment_paths.push_back(piece);
        }
    }

    impl->update_all_paths();
}

SearchPaths::SearchPaths(const SearchPaths& other)
  : impl(new Impl(*other.impl))
{
}

SearchPaths::~SearchPaths()
{
    delete impl;
}

SearchPaths& SearchPaths::operator=(const SearchPaths& other)
{
    // The copy is made before anything changes, so if it throws this object stays as it was. The
    // old Impl is deleted with the local.
    SearchPaths copy(other);
    swap(copy);
    return *this;
}

void SearchPaths::swap(SearchPaths& other)
{
    std::swap(impl, other.impl);
}

void SearchPaths::set_root_path(const char* path)
{
    impl->m_root_path = path;
}

APIString SearchPaths::get_root_path() const
{
    return APIString(impl->m_root_path.c_str());
}

bool SearchPaths::has_root_path() const
{
    return !impl->m_root_path.empty();
}

std::size_t SearchPaths::get_environment_path_count() const
{
    return impl->m_environment_paths.size();
}

const char* SearchPaths::get_environment_path(const std::size_t i) const
{
    return impl->m_environment_paths[i].c_str();
}

std::size_t SearchPaths::get_explicit_path_count() const
{
    return impl->m_explicit_paths.size();
}

const char* SearchPaths::get_explicit_path(const std::size_t i) const
{
    return impl->m_explicit_paths[i].c_str();
}

void SearchPaths::push_back_explicit_path(const char* path)
{
    // Explicit paths end the joined list, so appending to both gives what update_all_paths() would
    // build.
    impl->m_explicit_paths.push_back(path);
    impl->m_all_paths.push_back(path);
}

void SearchPaths::remove_explicit_path(const std::size_t i)
{
    impl->m_explicit_paths.erase(impl->m_explicit_paths.begin() + i);
    impl->update_all_paths();
}

void SearchPaths::clear_explicit_paths()
{
    impl->m_explicit_paths.clear();
    impl->update_all_paths();
}

std::size_t SearchPaths::get_path_count() const
{
    return impl->m_all_paths.size();
}

const char* SearchPaths::get_path(const std::size_t i) const
{
    return impl->m_all_paths[i].c_str();
}

// Passing false lifts either kind of confinement, not just the one to the root.
void SearchPaths::set_confined_to_root(const bool confined)
{
    impl->m_confinement = confined ? Impl::Confinement::Root : Impl::Confinement::None;
}

bool SearchPaths::is_confined_to_root() const
{
    return impl->m_confinement == Impl::Confinement::Root;
}

SearchPaths SearchPaths::confined_to_root_and_environment() const
{
    SearchPaths result(*this);

    // Confinement to the root alone is stricter, so the copy keeps it rather than gaining the
    // environment's folders.
    if (impl->m_confinement != Impl::Confinement::Root)
    {
        result.impl->m_confinement =
            impl->m_root_path.empty() ? Impl::Confinement::None : Impl::Confinement::RootAndEnvironment;
    }

    return result;
}

bool SearchPaths::is_confined() const
{
    return impl->m_confinement != Impl::Confinement::None;
}

bool SearchPaths::exist(const char* filepath) const
{
    const bf::path path(filepath);

    if (path.has_root_directory())
        return bf::exists(path) && impl->is_allowed(path);

    std::string found;
    const std::string* found_in;

    if (impl->find(filepath, found, &found_in))
        return true;

    // Without a root there is nothing but the current directory to take the name against.
    return impl->m_root_path.empty() && bf::exists(path);
}

APIString SearchPaths::qualify(const char* filepath) const
{
    APIString qualified_filepath;
    qualify(filepath, &qualified_filepath, nullptr);
    return qualified_filepath;
}

void SearchPaths::qualify(const char* filepath, APIString* qualified_filepath, APIString* search_path) const
{
    std::string found;
    const std::string* found_in = nullptr;

    if (bf::path(filepath).has_root_directory())
        found = filepath;
    else if (!impl->find(filepath, found, &found_in))
    {
        // A name found nowhere stays relative to the root, never to the current directory.
        found = impl->m_root_path.empty() ? std::string(filepath) : (bf::path(impl->m_root_path) / filepath).string();
    }

    // Candidates from find() have passed this test already; it decides for absolute names and for
    // the root/name fallback. Both outputs are written after it, so a refusal leaves them
    // untouched.
    if (!impl->is_allowed(found))
        throw ExceptionPathOutsideRoot(impl->m_root_path.c_str(), filepath);

    *qualified_filepath = APIString(found.c_str());

    // search_path keeps its earlier value when the name was absolute, came from the root or was
    // found nowhere.
    if (search_path != nullptr && found_in != nullptr)
        *search_path = APIString(found_in->c_str());
}

APIString SearchPaths::to_string(const char separator) const
{
    return do_to_string(separator, false);
}

APIString SearchPaths::to_string_reversed(const char separator) const
{
    return do_to_string(separator, true);
}

APIString SearchPaths::do_to_string(const char separator, const bool reversed) const
{
    std::vector<std::string> items;

    if (!impl->m_root_path.empty())
        items.push_back(impl->m_root_path);

    items.insert(items.end(), impl->m_all_paths.begin(), impl->m_all_paths.end());

    // The root is reversed along with the rest: root /p with paths /e and x gives /p:/e:/p/x,
    // reversed /p/x:/e:/p.
    if (reversed)
        std::reverse(items.begin(), items.end());

    std::string result;

    for (const std::string& item : items)
    {
        std::string path = item;

        if (!bf::path(item).has_root_directory())
        {
            if (impl->m_root_path.empty())
                continue;

            path = (bf::path(impl->m_root_path) / item).string();
        }

        if (!impl->is_allowed(path))
            continue;

        // Tests the result, not the position, so skipped items leave no stray separator.
        if (!result.empty())
            result += separator;

        result += path;
    }

    return APIString(result.c_str());
}

}   // namespace foundation
