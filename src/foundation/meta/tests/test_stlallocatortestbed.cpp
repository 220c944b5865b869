/*
 * Drives an allocator through the older standard allocator interface and then through the
 * containers, for its own value type and seven rebound ones. TestAlloc is the entry point: it
 * makes the rebound allocators and hands each check to Run, which calls it and then throws any
 * failure left in the one static DestructorFailure. Container checks leave their container empty,
 * so the same check can be repeated on it after a swap. The second suite gives the element types
 * broken values and the checks a faulty allocator, and compares the failure texts exactly.
 */
#include "foundation/core/exceptions/exception.h"
#include "foundation/utility/alignedallocator.h"
#include "foundation/utility/poolallocator.h"
#include "foundation/utility/test.h"

#include <complex>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <list>
#include <map>
#include <memory>
#include <new>
#include <queue>
#include <set>
#include <stack>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

//
// Runs every standard container and container adaptor over the pool allocator and
// the aligned allocator, with element types that check their own state whenever
// they are made, copied, ordered or destroyed. A failed condition throws
// foundation::Exception with the text of the condition, which fails the case.
//

#define STLALLOCATORTESTBED_VERIFY(condition)                                           \
    do                                                                                  \
    {                                                                                   \
        if (!(condition))                                                               \
            throw foundation::Exception("VERIFY(" #condition ") failed");              \
    } while (false)

// TEST_SUITE puts its contents in the namespace TestSuiteStlAllocatorTestbed, which the second
// suite names to reach these types and checks.
TEST_SUITE(StlAllocatorTestbed)
{
    // Consumes the address of one object so that every object a check builds counts as used.
    void Used(int unused, ...)
    {
        va_list args;
        va_start(args, unused);
        // The type read here must match what the caller passed, which is why MarkUsed casts to
        // const void* first; a mismatch would be undefined behaviour.
        const void* p = va_arg(args, const void*);
        (void)p;
        va_end(args);
    }

    // Takes a reference, so the object is neither copied nor verified, and only its address goes
    // through the variadic call.
    template <typename T>
    void MarkUsed(const T& object)
    {
        Used(0, static_cast<const void*>(&object));
    }

    //
    // A destructor cannot throw: the first failure found by an element's destructor is
    // kept here, and the driver throws it after the check during which it happened.
    //

    struct DestructorFailure
    {
        bool    m_failed;
        // A fixed array, so that recording a failure inside a destructor does not itself allocate
        // memory.
        char    m_message[256];
    };

    DestructorFailure& destructor_failure()
    {
        // A static local gives both suites the same record and is initialized on first use.
        static DestructorFailure failure = { false, {} };
        return failure;
    }

    void record_destructor_failure(const char* message)
    {
        DestructorFailure& failure = destructor_failure();
        // The first failure is kept until it is thrown or cleared; later ones are dropped so that
        // they cannot hide where the trouble began.
        if (!failure.m_failed)
        {
            failure.m_failed = true;
            std::strncpy(failure.m_message, message, sizeof(failure.m_message) - 1);
            // strncpy adds no terminator when the message fills the 255 characters it may copy, so
            // the last one is set by hand.
            failure.m_message[sizeof(failure.m_message) - 1] = '\0';
        }
    }

    void clear_destructor_failure()
    {
        // Resetting the flag is enough, because the text is read only while the flag is set.
        destructor_failure().m_failed = false;
    }

    void throw_destructor_failure()
    {
        DestructorFailure& failure = destructor_failure();
        if (failure.m_failed)
        {
            // Reset before the throw, so that one failure is reported once and is not blamed on
            // the next check as well.
            failure.m_failed = false;
            throw foundation::Exception(failure.m_message);
        }
    }

    // Runs Verify on an element that is about to die and turns its exception into a record.
    // Destructors are noexcept by default, so an exception that got past this function would end
    // the program; Verify should therefore throw nothing but foundation::Exception.
    template <typename Element>
    void verify_in_destructor(const Element& element)
    {
        try
        {
            element.Verify(element);
        }
        catch (const foundation::Exception& e)
        {
            record_destructor_failure(e.what());
        }
    }

    //
    // Self-checking element types.
    //

    class C
    {
      public:
        // Only i varies, from 0 to 100; the other five fields keep fixed values, so a stray write
        // into one of them can be noticed by Verify. The mixed sizes also give the type padding
        // and an alignment stricter than that of its first field.
        char    c;
        short   s;
        int     i;
        long    l;
        float   f;
        double  d;

        C()
          : c('0'), s(0), i(0), l(0), f(0.0f), d(0.0)
        {
            Verify(*this);
        }

        // Verifying in the constructor means that an invalid number never yields an object: C(101)
        // throws, and no destructor runs for it.
        C(const int x)
          : c('0'), s(0), i(x), l(0), f(0.0f), d(0.0)
        {
            Verify(*this);
        }

        C(const C& x)
          : c(x.c), s(x.s), i(x.i), l(x.l), f(x.f), d(x.d)
        {
            // The fields have just been copied from x, so this also catches a source that was
            // damaged or never constructed.
            Verify(*this);
        }

        ~C()
        {
            verify_in_destructor(*this);
        }

        // Verifying the target as well as the source catches a container that assigns into storage
        // holding no live object. The old values end up in tmp, whose destructor verifies them
        // once more. Assigning an element to itself works, since the copy is made before the swap.
        C& operator=(const C& x)
        {
            Verify(x);
            Verify(*this);
            C tmp(x);
            std::swap(c, tmp.c);
            std::swap(s, tmp.s);
            std::swap(i, tmp.i);
            std::swap(l, tmp.l);
            std::swap(f, tmp.f);
            std::swap(d, tmp.d);
            return *this;
        }

        // Compares the fields without verifying them, unlike the ordering below, which verifies
        // both sides but looks at i alone. For valid elements the two agree, because the other
        // fields are the same in each of them.
        bool operator==(const C& x) const
        {
            return c == x.c && s == x.s && i == x.i && l == x.l && f == x.f && d == x.d;
        }

        bool operator<(const C& x) const
        {
            Verify(x);
            Verify(*this);
            return i < x.i;
        }

        // Checks the argument, not the object it is called on. The macro puts the text of the
        // condition into the message, and the second suite expects those texts, so renaming the
        // parameter or rewording a condition changes the expected strings too. With several bad
        // fields, the first in this order is reported.
        void Verify(const C& x) const
        {
            STLALLOCATORTESTBED_VERIFY(x.c == '0');
            STLALLOCATORTESTBED_VERIFY(x.s == 0);
            STLALLOCATORTESTBED_VERIFY(x.i >= 0);
            STLALLOCATORTESTBED_VERIFY(x.i <= 100);
            STLALLOCATORTESTBED_VERIFY(x.l == 0L);
            STLALLOCATORTESTBED_VERIFY(x.f == 0.0f);
            STLALLOCATORTESTBED_VERIFY(x.d == 0.0);
        }
    };

    class D
    {
      public:
        // Each object owns one heap character, so a container that copies raw bytes or destroys an
        // element twice would free it twice, and one that skips a destructor would leak it.
        char* p;

        D()
          : p(new char('p'))
        {
        }

        // Does not verify its argument: D(101) can be built, and the bad value is found when the
        // object is copied, ordered, assigned or destroyed.
        D(const int x)
          : p(new char(static_cast<char>(x)))
        {
        }

        D(const D& x)
          : p(new char(*x.p))
        {
            verify_or_release();
        }

        ~D()
        {
            // Has to come before the delete, because Verify reads the character behind p.
            verify_in_destructor(*this);
            delete p;
        }

        // Copy and swap: tmp gets a new character, the swap hands it the old one, and its
        // destructor frees that. If the copy throws, the target is unchanged.
        D& operator=(const D& x)
        {
            Verify(x);
            Verify(*this);
            D tmp(x);
            std::swap(p, tmp.p);
            return *this;
        }

        bool operator==(const D& x) const
        {
            return *p == *x.p;
        }

        bool operator<(const D& x) const
        {
            Verify(x);
            Verify(*this);
            // Whether plain char is signed depends on the platform; the cast gives one order
            // everywhere. In ASCII 'p' is 112, so a default element sorts after the numbers 0 to
            // 100.
            return static_cast<signed char>(*p) < static_cast<signed char>(*x.p);
        }

        void Verify(const D& d) const
        {
            // Allows the default 'p' or a number from 0 to 100. A character made from -1 fails
            // either way: it is -1 where char is signed and 255 where it is not.
            STLALLOCATORTESTBED_VERIFY(*d.p == 'p' || ( *d.p >= 0 && *d.p <= 100 ));
        }

      private:
        // The destructor does not run for an object whose constructor throws.
        void verify_or_release()
        {
            try
            {
                Verify(*this);
            }
            catch (...)
            {
                // The initializer has already allocated the character by now, so it is freed here
                // before the same exception goes on to the caller.
                delete p;
                throw;
            }
        }
    };

    class E
    {
      public:
        // The string makes this type depend on real constructor and destructor calls: raw or
        // byte-filled memory is not a valid E.
        std::string             s;
        std::complex<float>     c;
        int                     i;
        double                  d;

        // The default i lies far outside 0 to 100. Verify accepts it as a special case, and it
        // sorts after the numbered elements.
        E()
          : s("0123456789abcxyz"), c(0.1f, 2.3f), i(0x12345678), d(123.456789)
        {
            Verify(*this);
        }

        E(const int x)
          : s("0123456789abcxyz"), c(0.1f, 2.3f), i(x), d(123.456789)
        {
            Verify(*this);
        }

        E(const E& x)
          : s(x.s), c(x.c), i(x.i), d(x.d)
        {
            Verify(*this);
        }

        ~E()
        {
            verify_in_destructor(*this);
        }

        E& operator=(const E& x)
        {
            Verify(x);
            Verify(*this);
            E tmp(x);
            // Swapping hands the old text to tmp without another copy, and tmp verifies it on the
            // way out.
            s.swap(tmp.s);
            std::swap(c, tmp.c);
            std::swap(i, tmp.i);
            std::swap(d, tmp.d);
            return *this;
        }

        bool operator==(const E& x) const
        {
            return s == x.s && c.real() == x.c.real() && c.imag() == x.c.imag() && i == x.i && d == x.d;
        }

        bool operator<(const E& x) const
        {
            Verify(x);
            Verify(*this);
            return i < x.i;
        }

        void Verify(const E& e) const
        {
            STLALLOCATORTESTBED_VERIFY(e.s == "0123456789abcxyz");
            // Exact comparison of floating-point values works here because both sides come from
            // the same literals, and copying does not round.
            STLALLOCATORTESTBED_VERIFY(e.c == std::complex<float>( 0.1f, 2.3f ));
            STLALLOCATORTESTBED_VERIFY(e.i == 0x12345678 || ( e.i >= 0 && e.i <= 100 ));
            STLALLOCATORTESTBED_VERIFY(e.d == 123.456789);
        }
    };

    // The element made from a number; pointers get the number as their address.
    template <typename T>
    T Numbered(const int i)
    {
        // The branch must be chosen at compile time, since the cast would not compile for class
        // types such as D. The made-up pointers are compared but never dereferenced. For bool, 0
        // gives false and all other numbers give true.
        if constexpr (std::is_pointer<T>::value)
            return reinterpret_cast<T>(static_cast<std::intptr_t>(i));
        else return T(i);
    }

    //
    // How a check makes allocators and containers without the given allocator: pool
    // allocators are default-constructed (they bind the same process-wide pool), any
    // other allocator is a copy of the given one (so that it carries its state).
    //

    template <typename Allocator>
    struct IsPoolAllocator : std::false_type {};

    // Matches whatever the template arguments are, so pool allocators rebound to another value
    // type are recognized as well.
    template <typename T, std::size_t N, typename F>
    struct IsPoolAllocator<foundation::PoolAllocator<T, N, F>> : std::true_type {};

    template <typename Allocator>
    struct Policy
    {
        typedef typename Allocator::value_type T;

        static Allocator GetAllocator(const Allocator& a)
        {
            // Only the chosen branch is instantiated, so an allocator without a default
            // constructor can still go through this function.
            if constexpr (IsPoolAllocator<Allocator>::value)
                return Allocator();
            else return Allocator(a);
        }

        template <typename Container>
        static Container GetContainer(const Allocator& a)
        {
            // The container's allocator may have another value type than the given one, as with
            // the pairs of a map, so it is converted from a instead of copied.
            if constexpr (IsPoolAllocator<Allocator>::value)
                return Container();
            else return Container(typename Container::allocator_type(a));
        }

        template <typename Map>
        static Map GetCopiedMap(const Allocator& a)
        {
            // The constructor that takes an allocator wants the comparison object first.
            return Map(typename Map::key_compare(), typename Map::allocator_type(Allocator(a)));
        }

        template <typename Adapter, typename Container>
        static Adapter GetCopiedAdapter(const Allocator& a)
        {
            // The braces matter: with parentheses this could be read as the declaration of a
            // function. The adaptor then copies the empty container, and the allocator travels
            // along with it.
            const Container c{typename Container::allocator_type(Allocator(a))};
            return Adapter(c);
        }

        template <typename Adapter, typename Container>
        static Adapter GetAdapter(const Allocator& a)
        {
            if constexpr (IsPoolAllocator<Allocator>::value)
                return Adapter();
            else return GetCopiedAdapter<Adapter, Container>(a);
        }

        template <typename Queue, typename Container>
        static Queue GetCopiedPriorityQueue(const Allocator& a)
        {
            Container c{typename Container::allocator_type(Allocator(a))};
            // Here the container is moved into the queue, so its allocator gets there by move
            // construction; the stack and queue adaptors above copy theirs.
            return Queue(std::less<T>(), std::move(c));
        }

        template <typename Queue, typename Container>
        static Queue GetPriorityQueue(const Allocator& a)
        {
            if constexpr (IsPoolAllocator<Allocator>::value)
                return Queue();
            else return GetCopiedPriorityQueue<Queue, Container>(a);
        }
    };

    //
    // Allocator interface.
    //

    template <typename Allocator>
    void TestMemberFunctionPresence(const Allocator& a)
    {
        // Largely a compile-time check: the members of the older allocator interface, such as
        // address, construct, destroy and rebind, and its typedefs have to exist. The blocks are
        // really allocated and freed, but the results, comparisons included, are only marked as
        // used. TestMemberFunctions checks values.
        typedef typename Allocator::value_type T;

        {
            const Allocator plain = Policy<Allocator>::GetAllocator(a);
            MarkUsed(plain);
        }

        Allocator b(a);
        // An allocator for another value type, needed to show that conversion and mixed comparison
        // compile.
        typename Allocator::template rebind<C>::other r(a);

        T v = T();
        typename Allocator::pointer pv = a.address(v);
        typename Allocator::const_pointer cpv = a.address(static_cast<const T&>(v));
        typename Allocator::size_type max_size = a.max_size();
        typename Allocator::difference_type diff = 0;

        // Allocation and construction are separate steps. This pair frees a block that never held
        // an object; the next one constructs and destroys in between. The count given to
        // deallocate must be the one given to allocate.
        typename Allocator::pointer p = b.allocate(1);
        b.deallocate(p, 1);

        p = b.allocate(1);
        b.construct(p, v);
        b.destroy(p);
        b.deallocate(p, 1);

        const bool b1 = a == b;
        const bool b2 = a == r;
        const bool b3 = a != b;
        const bool b4 = a != r;

        typename Allocator::reference ref = v;
        typename Allocator::const_reference cref = v;

        MarkUsed(a);
        MarkUsed(b);
        MarkUsed(r);
        MarkUsed(b1);
        MarkUsed(b2);
        MarkUsed(b3);
        MarkUsed(b4);
        MarkUsed(max_size);
        MarkUsed(diff);
        MarkUsed(pv);
        MarkUsed(cpv);
        MarkUsed(ref);
        MarkUsed(cref);
        MarkUsed(v);
    }

    template <typename Allocator>
    typename Allocator::pointer Allocate(Allocator& allocator, const std::size_t n)
    {
        try
        {
            return allocator.allocate(n);
        }
        catch (...)
        {
            // Gives all allocation failures one type and text. failure_of catches only
            // foundation::Exception, so a plain std::bad_alloc would slip past it.
            throw foundation::Exception("Allocation Failure");
        }
    }

    template <typename Allocator>
    void TestMemberFunctions(const Allocator& a)
    {
        // Works on raw blocks for this value type: fill with a known byte, construct, compare,
        // destroy, free. The fill makes sure that old contents of a reused block cannot pass for a
        // freshly constructed object.
        typedef typename Allocator::value_type T;

        typename Allocator::pointer p = nullptr;
        const T v = T();

        const Allocator plain1 = Policy<Allocator>::GetAllocator(a);
        const Allocator plain2 = Policy<Allocator>::GetAllocator(a);
        Allocator c(a);
        const typename Allocator::template rebind<C>::other r(a);
        // Converting to another value type and back must be possible, as node-based containers
        // rebind the allocator they are given.
        const Allocator from_r(r);

        p = Allocate(c, 1);
        STLALLOCATORTESTBED_VERIFY(p != nullptr);
        std::memset(static_cast<void*>(p), 'x', sizeof(T));
        c.deallocate(p, 1);

        p = Allocate(c, 1);
        STLALLOCATORTESTBED_VERIFY(p != nullptr);
        // The block may be the one just freed, so it is filled again. If construct then did
        // nothing, an int would read as 0x78787878, not as the 0 in v, and the comparison below
        // would fail.
        std::memset(static_cast<void*>(p), 'x', sizeof(T));
        c.construct(p, v);
        STLALLOCATORTESTBED_VERIFY(*p == v);
        c.destroy(p);
        c.deallocate(p, 1);

        // Two objects in one request: both must lie in the same block, side by side. They are
        // destroyed one by one, but the block is freed once, with the count of 2.
        p = Allocate(c, 2);
        std::memset(static_cast<void*>(p), 'x', 2 * sizeof(T));
        c.construct(p, v);
        STLALLOCATORTESTBED_VERIFY(*p == v);
        c.construct(p + 1, v);
        STLALLOCATORTESTBED_VERIFY(*(p + 1) == v);
        c.destroy(p);
        c.destroy(p + 1);
        c.deallocate(p, 2);

        // Copies must compare equal, which is the promise that memory from one can be freed
        // through the other.
        STLALLOCATORTESTBED_VERIFY(a == c);

        // Comparing allocators of different value types has to compile; the outcome is not judged.
        const bool b1 = c == r;
        const bool b2 = c != r;

        MarkUsed(a);
        MarkUsed(c);
        MarkUsed(r);
        MarkUsed(b1);
        MarkUsed(b2);
        MarkUsed(p);
        MarkUsed(plain1);
        MarkUsed(plain2);
        MarkUsed(from_r);
        MarkUsed(v);
    }

    //
    // Shape of the container checks: two containers, one made without the given
    // allocator and one from a copy of it, each worked through the inner check, then
    // swapped and worked through it again.
    //

    template <typename Container, typename Allocator, typename InnerCheck>
    void RunOnSwappedPair(const Allocator& a, const InnerCheck& inner_check)
    {
        Container c1 = Policy<Allocator>::template GetContainer<Container>(a);
        // The braces keep this from being read as a function declaration.
        Container c2{typename Container::allocator_type(Allocator(a))};

        inner_check(a, c1);
        inner_check(a, c2);

        // Swapping needs allocators that compare equal, or ones that are swapped along with the
        // contents; otherwise the behaviour is undefined. Running the check again shows that each
        // container can still grow and free memory with what it received.
        c1.swap(c2);

        inner_check(a, c1);
        inner_check(a, c2);
    }

    //
    // Vector and strings.
    //

    template <typename Allocator, typename Container>
    void TestVector(const Allocator& a, Container& c)
    {
        c.push_back(typename Allocator::value_type());
        c.clear();
        c.push_back(typename Allocator::value_type());
        // One element is alive here, so growing to 100 has to move it to a new block, and the next
        // line checks that it arrived intact. In the round after the swap the capacity is already
        // there, since clear keeps it, and reserve leaves the block alone.
        c.reserve(100);
        STLALLOCATORTESTBED_VERIFY(c[0] == typename Allocator::value_type());
        c.clear();

        MarkUsed(a);
        MarkUsed(c);
    }

    template <typename Allocator>
    void TestVector(const Allocator& a)
    {
        typedef std::vector<typename Allocator::value_type, Allocator> Container;

        // The lambda picks the two-argument overload; the bare name of an overloaded template
        // could not be passed as the inner check.
        RunOnSwappedPair<Container>(a, [](const Allocator& a, Container& c) { TestVector(a, c); });
    }

    template <typename Allocator, typename Container>
    void TestString(const Allocator& a, Container& c)
    {
        c.push_back(typename Allocator::value_type());
        c.clear();
        // Text of 100 characters is too long for the buffer that common string implementations
        // keep inside the object, so the allocator really gets used. With all characters equal,
        // the first match must be at position 0.
        c.assign(100, typename Allocator::value_type(1));
        STLALLOCATORTESTBED_VERIFY(c.find( typename Allocator::value_type( 1 ) ) == 0);
        c.clear();

        MarkUsed(a);
        MarkUsed(c);
    }

    template <typename Allocator>
    void TestString(const Allocator& a)
    {
        // The value type of the given allocator plays no part beyond this point: the check is
        // always done for char and wchar_t. The two string types have different allocators, so the
        // pattern of the swapped pair is written out for each.
        typedef typename Allocator::template rebind<char>::other CharAllocator;
        typedef typename Allocator::template rebind<wchar_t>::other WideCharAllocator;
        typedef std::basic_string<char, std::char_traits<char>, CharAllocator> String;
        typedef std::basic_string<wchar_t, std::char_traits<wchar_t>, WideCharAllocator> WideString;

        const CharAllocator char_allocator(a);
        String s1 = Policy<CharAllocator>::template GetContainer<String>(char_allocator);
        String s2{CharAllocator(char_allocator)};

        TestString(char_allocator, s1);
        TestString(char_allocator, s2);
        s1.swap(s2);
        TestString(char_allocator, s1);
        TestString(char_allocator, s2);

        const WideCharAllocator wide_char_allocator(a);
        WideString w1 = Policy<WideCharAllocator>::template GetContainer<WideString>(wide_char_allocator);
        WideString w2{WideCharAllocator(wide_char_allocator)};

        TestString(wide_char_allocator, w1);
        TestString(wide_char_allocator, w2);
        w1.swap(w2);
        TestString(wide_char_allocator, w1);
        TestString(wide_char_allocator, w2);
    }

    //
    // Deque.
    //

    template <typename Allocator, typename Container>
    void TestDeque(const Allocator& a, Container& c)
    {
        c.push_back(typename Allocator::value_type());
        c.clear();
        // Refills a deque that has just been emptied, so blocks kept or released by clear must be
        // handled correctly.
        c.assign(100, typename Allocator::value_type());
        STLALLOCATORTESTBED_VERIFY(c.front() == typename Allocator::value_type());
        c.clear();

        MarkUsed(a);
        MarkUsed(c);
    }

    template <typename Allocator>
    void TestDeque(const Allocator& a)
    {
        typedef std::deque<typename Allocator::value_type, Allocator> Container;

        RunOnSwappedPair<Container>(a, [](const Allocator& a, Container& c) { TestDeque(a, c); });
    }

    //
    // Set and multiset.
    //

    template <typename Allocator, typename Container>
    void TestSet(const Allocator& a, Container& c)
    {
        c.insert(typename Allocator::value_type());
        c.clear();

        // Serves both set and multiset, so the number of elements is not checked. For bool the
        // numbers above 0 collapse into true, which leaves two elements in a set.
        for (int i = 0; i < 100; ++i)
            c.insert(Numbered<typename Allocator::value_type>(i));

        // A second 0: a set rejects it, a multiset stores it next to the first. No other element
        // sorts below 0, so the search must end at the beginning.
        c.insert(typename Allocator::value_type(0));
        STLALLOCATORTESTBED_VERIFY(c.find( typename Allocator::value_type( 0 ) ) == c.begin());
        c.clear();

        MarkUsed(a);
        MarkUsed(c);
    }

    template <typename Allocator>
    void TestSet(const Allocator& a)
    {
        typedef typename Allocator::value_type T;
        typedef std::set<T, std::less<T>, Allocator> Container;

        RunOnSwappedPair<Container>(a, [](const Allocator& a, Container& c) { TestSet(a, c); });
    }

    template <typename Allocator>
    void TestMultiset(const Allocator& a)
    {
        typedef typename Allocator::value_type T;
        typedef std::multiset<T, std::less<T>, Allocator> Container;

        RunOnSwappedPair<Container>(a, [](const Allocator& a, Container& c) { TestSet(a, c); });
    }

    //
    // Map and multimap.
    //

    template <typename Allocator, typename Container>
    void TestMap(const Allocator& a, Container& c)
    {
        // The allocator passed in is the one for the key type; the map itself uses one rebound to
        // pairs. That is why the search further down can use the allocator's value type as its
        // key.
        typedef typename Allocator::value_type T;

        c.insert(std::pair<const T, int>(T(), 1));
        c.clear();

        for (int i = 0; i < 100; ++i)
            c.insert(std::pair<const T, int>(Numbered<T>(i), i));

        c.insert(std::pair<const T, int>(T(0), 0));
        STLALLOCATORTESTBED_VERIFY(c.find( typename Allocator::value_type( 0 ) ) == c.begin());
        c.clear();

        MarkUsed(a);
        MarkUsed(c);
    }

    template <typename Map, typename Allocator>
    void TestMapKind(const Allocator& a)
    {
        Map plain = Policy<Allocator>::template GetContainer<Map>(a);
        // The second map goes through the constructor with a comparison object and an allocator,
        // which is why maps do not use RunOnSwappedPair.
        Map copied = Policy<Allocator>::template GetCopiedMap<Map>(a);

        TestMap(a, plain);
        TestMap(a, copied);

        plain.swap(copied);

        TestMap(a, plain);
        TestMap(a, copied);
    }

    template <typename Allocator>
    struct MapTypes
    {
        typedef typename Allocator::value_type T;
        // The standard requires a map's allocator to have exactly this value type, with the key
        // const.
        typedef typename Allocator::template rebind<std::pair<const T, int>>::other PairAllocator;
        typedef std::map<T, int, std::less<T>, PairAllocator> Map;
        typedef std::multimap<T, int, std::less<T>, PairAllocator> Multimap;
    };

    template <typename Allocator>
    void TestMap(const Allocator& a)
    {
        TestMapKind<typename MapTypes<Allocator>::Map>(a);
    }

    template <typename Allocator>
    void TestMultimap(const Allocator& a)
    {
        TestMapKind<typename MapTypes<Allocator>::Multimap>(a);
    }

    //
    // Stack and queue.
    //

    template <typename T, typename Allocator, typename Stack>
    void TestStack(const T& value, const Allocator& alloc, Stack& c)
    {
        // A push and pop on the empty stack come first, so the later pushes start from storage
        // that has been used before.
        c.push(value);
        c.pop();

        for (int i = 0; i < 100; ++i)
            c.push(Numbered<typename Allocator::value_type>(i));

        // The last number pushed must be on top. The 100 pops below match the 100 pushes, so the
        // stack ends up empty for the next caller.
        STLALLOCATORTESTBED_VERIFY(c.top() == typename Allocator::value_type( 99 ));

        for (int i = 0; i < 100; ++i)
            c.pop();

        MarkUsed(c);
    }

    // Booleans, whose stack over a bit vector only hands out proxies to its top.
    template <typename Allocator, typename Stack>
    void TestStack(const bool& value, const Allocator& alloc, Stack& c)
    {
        // Overload resolution prefers this version for bool values because its first parameter is
        // more specialized. It pushes and pops as often as the general one but does not look at
        // the top.
        c.push(value);
        c.pop();

        for (int i = 0; i < 100; ++i)
            c.push(value);

        for (int i = 0; i < 100; ++i)
            c.pop();

        MarkUsed(c);
    }

    template <typename Allocator>
    void TestStack(const Allocator& alloc)
    {
        typedef typename Allocator::value_type T;
        typedef std::deque<T, Allocator> Deque;
        typedef std::vector<T, Allocator> Vector;
        typedef std::stack<T, Deque> DequeStack;
        typedef std::stack<T, Vector> VectorStack;

        // Four stacks: over a deque and over a vector, each made without the given allocator where
        // the policy allows it and from a copy of it.
        DequeStack plain_deque_stack = Policy<Allocator>::template GetAdapter<DequeStack, Deque>(alloc);
        DequeStack copied_deque_stack = Policy<Allocator>::template GetCopiedAdapter<DequeStack, Deque>(alloc);
        VectorStack plain_vector_stack = Policy<Allocator>::template GetAdapter<VectorStack, Vector>(alloc);
        VectorStack copied_vector_stack = Policy<Allocator>::template GetCopiedAdapter<VectorStack, Vector>(alloc);

        const T value = T();

        TestStack(value, alloc, plain_deque_stack);
        TestStack(value, alloc, copied_deque_stack);
        TestStack(value, alloc, plain_vector_stack);
        TestStack(value, alloc, copied_vector_stack);
    }

    template <typename Allocator, typename Queue>
    void TestQueue(const Allocator& alloc, Queue& c)
    {
        c.push(typename Allocator::value_type());
        c.pop();

        for (int i = 0; i < 100; ++i)
            c.push(Numbered<typename Allocator::value_type>(i));

        // A queue hands out the oldest element, so the front is the first number, where the stack
        // above expects the last.
        STLALLOCATORTESTBED_VERIFY(c.front() == typename Allocator::value_type( 0 ));

        for (int i = 0; i < 100; ++i)
            c.pop();

        MarkUsed(c);
    }

    template <typename Allocator>
    void TestQueue(const Allocator& alloc)
    {
        typedef typename Allocator::value_type T;
        typedef std::deque<T, Allocator> Deque;
        // A queue removes from the front, which std::vector has no member for, so the second
        // container is a list. It allocates node by node, unlike the deque.
        typedef std::list<T, Allocator> List;
        typedef std::queue<T, Deque> DequeQueue;
        typedef std::queue<T, List> ListQueue;

        DequeQueue plain_deque_queue = Policy<Allocator>::template GetAdapter<DequeQueue, Deque>(alloc);
        DequeQueue copied_deque_queue = Policy<Allocator>::template GetCopiedAdapter<DequeQueue, Deque>(alloc);
        ListQueue plain_list_queue = Policy<Allocator>::template GetAdapter<ListQueue, List>(alloc);
        ListQueue copied_list_queue = Policy<Allocator>::template GetCopiedAdapter<ListQueue, List>(alloc);

        TestQueue(alloc, plain_deque_queue);
        TestQueue(alloc, copied_deque_queue);
        TestQueue(alloc, plain_list_queue);
        TestQueue(alloc, copied_list_queue);
    }

    //
    // List: after the swapped pair, the second list is spliced into the first and both
    // are worked through once more.
    //

    template <typename Allocator, typename Container>
    void TestList(const Allocator& a, Container& c)
    {
        c.push_back(typename Allocator::value_type());
        c.clear();
        // Each of the 100 elements gets its own node, so this makes many single allocations
        // through the rebound allocator.
        c.insert(c.begin(), 100, typename Allocator::value_type());
        STLALLOCATORTESTBED_VERIFY(c.front() == typename Allocator::value_type());
        c.clear();

        MarkUsed(a);
        MarkUsed(c);
    }

    template <typename Allocator>
    void TestList(const Allocator& a)
    {
        typedef std::list<typename Allocator::value_type, Allocator> Container;

        Container c1 = Policy<Allocator>::template GetContainer<Container>(a);
        Container c2{typename Container::allocator_type(Allocator(a))};

        TestList(a, c1);
        TestList(a, c2);

        c1.swap(c2);

        TestList(a, c1);
        TestList(a, c2);

        // Splicing relinks nodes without copying, so the nodes are later freed by the other list.
        // That requires the two allocators to compare equal, another case that depends on the
        // equality checked in TestMemberFunctions.
        c1.splice(c1.end(), c2);

        TestList(a, c1);
        TestList(a, c2);
    }

    //
    // Priority queue.
    //

    template <typename Allocator, typename Queue>
    void TestPriorityQueue(const Allocator& a, Queue& c)
    {
        c.push(typename Allocator::value_type());
        c.pop();

        // Numbers arrive in rising order, so for numeric elements each new one climbs to the top
        // of the heap. C, D and E have no move operations: the heap shifts them with the verifying
        // copy constructors and assignments, and their ordering verifies both operands.
        for (int i = 0; i < 100; ++i)
            c.push(Numbered<typename Allocator::value_type>(i));

        for (int i = 0; i < 100; ++i)
            c.pop();

        MarkUsed(c);
    }

    template <typename Allocator>
    void TestPriorityQueue(const Allocator& a)
    {
        typedef typename Allocator::value_type T;
        typedef std::vector<T, Allocator> Vector;
        // A priority queue needs random access to its container, which rules out a list.
        typedef std::deque<T, Allocator> Deque;
        typedef std::priority_queue<T, Vector, std::less<T>> VectorQueue;
        typedef std::priority_queue<T, Deque, std::less<T>> DequeQueue;

        VectorQueue plain_vector_queue = Policy<Allocator>::template GetPriorityQueue<VectorQueue, Vector>(a);
        VectorQueue copied_vector_queue = Policy<Allocator>::template GetCopiedPriorityQueue<VectorQueue, Vector>(a);
        DequeQueue plain_deque_queue = Policy<Allocator>::template GetPriorityQueue<DequeQueue, Deque>(a);
        DequeQueue copied_deque_queue = Policy<Allocator>::template GetCopiedPriorityQueue<DequeQueue, Deque>(a);

        TestPriorityQueue(a, plain_vector_queue);
        TestPriorityQueue(a, copied_vector_queue);
        TestPriorityQueue(a, plain_deque_queue);
        TestPriorityQueue(a, copied_deque_queue);
    }

    //
    // Driver.
    //

    // Runs one check, then reports a failure that an element's destructor found during it.
    template <typename Allocator>
    void Run(void (*check)(const Allocator&), const Allocator& a)
    {
        // If the check throws, the next line is skipped and a recorded failure stays behind;
        // TestAlloc clears it when the next run starts.
        check(a);
        throw_destructor_failure();
    }

    template <typename Allocator>
    void TestContainers(const Allocator& a)
    {
        // These names are overloaded; the function pointer type in Run selects the version that
        // takes the allocator alone.
        Run(&TestVector<Allocator>, a);
        Run(&TestDeque<Allocator>, a);
        Run(&TestList<Allocator>, a);
        Run(&TestSet<Allocator>, a);
        Run(&TestMultiset<Allocator>, a);
        Run(&TestMap<Allocator>, a);
        Run(&TestMultimap<Allocator>, a);
        Run(&TestString<Allocator>, a);
        Run(&TestStack<Allocator>, a);
        Run(&TestQueue<Allocator>, a);
        Run(&TestPriorityQueue<Allocator>, a);
    }

    template <typename Allocator>
    void TestAlloc(const Allocator& a)
    {
        // The record outlives a test case, so a failure left by an earlier run that broke off must
        // not be charged to this one.
        clear_destructor_failure();

        // Converted from the given allocator, not built from nothing, so that any state it has can
        // be passed on. The types cover a bit-packed vector, the three self-checking classes, a
        // plain number and two kinds of pointer.
        const typename Allocator::template rebind<bool>::other a_bool(a);
        const typename Allocator::template rebind<C>::other a_c(a);
        const typename Allocator::template rebind<D>::other a_d(a);
        const typename Allocator::template rebind<E>::other a_e(a);
        const typename Allocator::template rebind<int>::other a_int(a);
        const typename Allocator::template rebind<void*>::other a_void_ptr(a);
        const typename Allocator::template rebind<char*>::other a_char_ptr(a);

        Run(&TestMemberFunctionPresence<Allocator>, a);

        // The raw allocator checks come before the containers, so a basic fault is reported by its
        // own message and not as a puzzling container failure.
        Run(&TestMemberFunctions<Allocator>, a);
        Run(&TestMemberFunctions<typename Allocator::template rebind<bool>::other>, a_bool);
        Run(&TestMemberFunctions<typename Allocator::template rebind<C>::other>, a_c);
        Run(&TestMemberFunctions<typename Allocator::template rebind<D>::other>, a_d);
        Run(&TestMemberFunctions<typename Allocator::template rebind<E>::other>, a_e);
        Run(&TestMemberFunctions<typename Allocator::template rebind<int>::other>, a_int);
        Run(&TestMemberFunctions<typename Allocator::template rebind<void*>::other>, a_void_ptr);
        Run(&TestMemberFunctions<typename Allocator::template rebind<char*>::other>, a_char_ptr);

        TestContainers(a);
        TestContainers(a_bool);
        TestContainers(a_c);
        TestContainers(a_d);
        TestContainers(a_e);
        TestContainers(a_int);
        TestContainers(a_void_ptr);
        TestContainers(a_char_ptr);
    }

    TEST_CASE(PoolAllocator)
    {
        const foundation::PoolAllocator<int, 2, std::allocator<int>> a;
        TestAlloc(a);
    }

    TEST_CASE(AlignedAllocator)
    {
        // The 32 is state held by the object, so for this allocator the policy passes copies
        // around instead of making new ones.
        const foundation::AlignedAllocator<int> a(32);
        TestAlloc(a);
    }
}

// The test bed's own element types and checks, held against faulty inputs.
TEST_SUITE(StlAllocatorTestbed_Checks)
{
    using namespace TestSuiteStlAllocatorTestbed;

    // The message of the foundation::Exception that f throws, or "" when it returns.
    template <typename F>
    std::string failure_of(const F& f)
    {
        try
        {
            f();
        }
        catch (const foundation::Exception& e)
        {
            // The message is copied into the result, so it remains valid after the exception
            // object is gone. Exceptions of other types are not caught and reach the test
            // framework.
            return e.what();
        }

        return std::string();
    }

    // The failure that destructors recorded, cleared; "" when there is none.
    std::string take_destructor_failure()
    {
        return failure_of([] { throw_destructor_failure(); });
    }

    TEST_CASE(ElementTypes_VerifyTheirState)
    {
        // NaN compares unequal to everything, so it fails the equality tests in Verify, whereas
        // -0.0f equals 0.0f and passes.
        const float nan = std::numeric_limits<float>::quiet_NaN();

        // Each row makes elements and gives the text of the first failure thrown, or "" if none
        // is. In the row for a C with a NaN float, the field is set behind the type's back; the
        // copy into y then fails to verify and throws, and x is destroyed as the exception leaves
        // the lambda.
        const struct
        {
            const char*                 m_label;
            std::function<void()>       m_make;
            const char*                 m_expected;
        } Rows[] =
        {
            { "C at 0",         [] { C x(0); },                                 "" },
            { "C at 100",       [] { C x(100); },                               "" },
            { "C at 101",       [] { C x(101); },                               "VERIFY(x.i <= 100) failed" },
            { "C at -1",        [] { C x(-1); },                                "VERIFY(x.i >= 0) failed" },
            { "C -0 float",     [] { C x; x.f = -0.0f; C y(x); },               "" },
            { "C NaN float",    [nan] { C x; x.f = nan; C y(x); },              "VERIFY(x.f == 0.0f) failed" },
            { "C NaN double",   [nan] { C x; x.d = nan; C y(x); },              "VERIFY(x.d == 0.0) failed" },
            { "C char",         [] { C x; x.c = '1'; x < C(); },                "VERIFY(x.c == '0') failed" },
            { "D at 'p'",       [] { D x; D y(x); },                            "" },
            { "D at 100",       [] { D x(100); D y(x); },                       "" },
            { "D at 101",       [] { D x(101); D y(x); },                       "VERIFY(*d.p == 'p' || ( *d.p >= 0 && *d.p <= 100 )) failed" },
            { "D at -1",        [] { D x(-1); D y(x); },                        "VERIFY(*d.p == 'p' || ( *d.p >= 0 && *d.p <= 100 )) failed" },
            { "E default",      [] { E x; E y(x); },                            "" },
            { "E at 50",        [] { E x(50); },                                "" },
            { "E at 101",       [] { E x(101); },                               "VERIFY(e.i == 0x12345678 || ( e.i >= 0 && e.i <= 100 )) failed" },
            { "E text",         [] { E x; x.s[0] = 'x'; E y; y = x; },          "VERIFY(e.s == \"0123456789abcxyz\") failed" },
            { "E real",         [] { E x; x.d = 1.0; E y(x); },                 "VERIFY(e.d == 123.456789) failed" },
        };

        for (const auto& row : Rows)
        {
            EXPECT_EQ(std::string(row.m_expected), failure_of(row.m_make));
            // A damaged element also fails in its destructor, which only leaves a record. It is
            // dropped here so that it cannot leak into a later row or case.
            take_destructor_failure();
        }
    }

    TEST_CASE(ElementDestructor_RecordsFailureForTheDriver)
    {
        {
            // The inner scope ends the object's life before the expectations run. Setting s
            // directly bypasses the checks, so the destructor is the first to notice.
            C x;
            x.s = 1;
        }

        EXPECT_EQ(std::string("VERIFY(x.s == 0) failed"), take_destructor_failure());
        // Taking the failure has reset the record, so a second attempt finds nothing.
        EXPECT_EQ(std::string(), take_destructor_failure());
    }

    // A standard allocator with one deliberate fault.
    enum Fault { NoFault, CopiesCompareUnequal, AllocationThrows, ConstructionSkipped };

    // The fault is a template argument, so it belongs to the type and costs no state. All
    // instances behave alike, and memory comes from std::allocator.
    template <typename T, Fault F>
    class FaultyAllocator
    {
      public:
        typedef T                   value_type;
        typedef value_type*         pointer;
        typedef const value_type*   const_pointer;
        typedef value_type&         reference;
        typedef const value_type&   const_reference;
        typedef std::size_t         size_type;
        typedef std::ptrdiff_t      difference_type;

        template <typename U>
        struct rebind
        {
            // Rebinding keeps the fault; otherwise a container's internal allocator would silently
            // work.
            typedef FaultyAllocator<U, F> other;
        };

        FaultyAllocator() = default;

        // Converts between value types, as rebinding requires. Copies within one type use the
        // implicit copy constructor, because a template never counts as one.
        template <typename U>
        FaultyAllocator(const FaultyAllocator<U, F>&) {}

        pointer address(reference x) const { return &x; }
        const_pointer address(const_reference x) const { return &x; }
        size_type max_size() const { return std::allocator<T>().max_size(); }

        pointer allocate(const size_type n)
        {
            if (F == AllocationThrows)
                throw std::bad_alloc();
            return std::allocator<T>().allocate(n);
        }

        void deallocate(pointer p, const size_type n)
        {
            std::allocator<T>().deallocate(p, n);
        }

        template <typename U, typename... Args>
        void construct(U* p, Args&&... args)
        {
            // The cast to void* and the leading :: select global placement new, even if the class
            // has an operator new of its own.
            if (F != ConstructionSkipped)
                ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }

        template <typename U>
        void destroy(U* p)
        {
            // When construction is skipped, destruction must be too: there is no object in the
            // block, only fill bytes.
            if (F != ConstructionSkipped)
                p->~U();
        }
    };

    template <typename T, Fault F, typename U>
    bool operator==(const FaultyAllocator<T, F>&, const FaultyAllocator<U, F>&)
    {
        // Allocators for different value types compare unequal here, which is allowed because
        // TestMemberFunctions does not judge that result.
        return std::is_same<T, U>::value && F != CopiesCompareUnequal;
    }

    template <typename T, Fault F, typename U>
    bool operator!=(const FaultyAllocator<T, F>& lhs, const FaultyAllocator<U, F>& rhs)
    {
        return !(lhs == rhs);
    }

    TEST_CASE(TestMemberFunctions_GivenFaultyAllocator_ReportsFault)
    {
        // The comparison of copies comes after the allocation checks, so getting this message also
        // means that the steps before it passed.
        EXPECT_EQ(
            std::string("VERIFY(a == c) failed"),
            failure_of([] { TestMemberFunctions(FaultyAllocator<int, CopiesCompareUnequal>()); }));

        // Uses E, whose default value is built before the first allocation, so its destructor runs
        // while the exception passes through.
        EXPECT_EQ(
            std::string("Allocation Failure"),
            failure_of([] { TestMemberFunctions(FaultyAllocator<E, AllocationThrows>()); }));

        // The block still holds the fill bytes 'x'.
        EXPECT_EQ(
            std::string("VERIFY(*p == v) failed"),
            failure_of([] { TestMemberFunctions(FaultyAllocator<int, ConstructionSkipped>()); }));

        // Leaves the shared record empty for whichever case runs next.
        take_destructor_failure();
    }

    TEST_CASE(PoolAllocator_SecondRunOverReusedPools_Passes)
    {
        // Pool memory outlives the allocator objects, so after the earlier pool case this run can
        // be given blocks that still hold old bytes. An empty message means the complete run went
        // through without a foundation::Exception.
        EXPECT_EQ(
            std::string(),
            failure_of([] { TestAlloc(foundation::PoolAllocator<int, 2, std::allocator<int>>()); }));
    }
}

#undef STLALLOCATORTESTBED_VERIFY
