// The subscribers of one of the component's events, raised one by one: a subscriber that throws is
// logged and the others still run. Subscribing copies the list; raising allocates nothing.
using System;
using UnityEngine;

namespace Orvik
{
    internal sealed class OrvikHandlers<T> where T : class
    {
        static readonly T[] None = new T[0];
        T[] handlers = None;

        // Raising walks this array; a subscriber that subscribes or unsubscribes meanwhile changes the
        // next raise, not the one under way, as with a C# event.
        public T[] Current { get { return handlers; } }

        public void Add(T handler)
        {
            if (handler == null) return;
            var grown = new T[handlers.Length + 1];
            Array.Copy(handlers, grown, handlers.Length);
            grown[handlers.Length] = handler;
            handlers = grown;
        }

        // Removes the last subscription equal to `handler`, as removing from a C# event does.
        public void Remove(T handler)
        {
            if (handler == null) return;
            int at = Array.LastIndexOf(handlers, handler);
            if (at < 0) return;
            var shrunk = new T[handlers.Length - 1];
            Array.Copy(handlers, 0, shrunk, 0, at);
            Array.Copy(handlers, at + 1, shrunk, at, handlers.Length - at - 1);
            handlers = shrunk.Length == 0 ? None : shrunk;
        }
    }

    internal static class OrvikRaise
    {
        public static void Raise(OrvikHandlers<Action> list, UnityEngine.Object context)
        {
            Action[] handlers = list.Current;
            for (int i = 0; i < handlers.Length; i++)
            {
                try { handlers[i](); }
                catch (Exception e) { Debug.LogException(e, context); }
            }
        }

        public static void Raise<A>(OrvikHandlers<Action<A>> list, A a, UnityEngine.Object context)
        {
            Action<A>[] handlers = list.Current;
            for (int i = 0; i < handlers.Length; i++)
            {
                try { handlers[i](a); }
                catch (Exception e) { Debug.LogException(e, context); }
            }
        }

        public static void Raise<A, B>(OrvikHandlers<Action<A, B>> list, A a, B b, UnityEngine.Object context)
        {
            Action<A, B>[] handlers = list.Current;
            for (int i = 0; i < handlers.Length; i++)
            {
                try { handlers[i](a, b); }
                catch (Exception e) { Debug.LogException(e, context); }
            }
        }
    }
}
