// A stand-in of the few engine types the map window component uses, compiled as UnityEngine.dll so the
// component builds and runs under plain Mono. Behaviour only as far as the component test needs it.
using System;
using System.Collections;
using System.Collections.Generic;

namespace UnityEngine
{
    [AttributeUsage(AttributeTargets.Field)]
    public sealed class SerializeField : Attribute { }

    [AttributeUsage(AttributeTargets.Field)]
    public sealed class TooltipAttribute : Attribute
    {
        public TooltipAttribute(string tooltip) { }
    }

    [AttributeUsage(AttributeTargets.Class)]
    public sealed class AddComponentMenu : Attribute
    {
        public AddComponentMenu(string menuName) { }
    }

    [AttributeUsage(AttributeTargets.Class)]
    public sealed class DisallowMultipleComponent : Attribute { }

    public struct Vector2
    {
        public float x, y;
        public Vector2(float x, float y) { this.x = x; this.y = y; }
    }

    public struct Vector2Int
    {
        public int x, y;
        public Vector2Int(int x, int y) { this.x = x; this.y = y; }
    }

    public struct Rect
    {
        public float x, y, width, height;
        public Rect(float x, float y, float width, float height)
        {
            this.x = x; this.y = y; this.width = width; this.height = height;
        }
        public float xMin { get { return x; } }
        public float yMin { get { return y; } }
        public float xMax { get { return x + width; } }
        public float yMax { get { return y + height; } }
        public static bool operator ==(Rect a, Rect b) { return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height; }
        public static bool operator !=(Rect a, Rect b) { return !(a == b); }
        public override bool Equals(object other) { return other is Rect && this == (Rect)other; }
        public override int GetHashCode() { return x.GetHashCode() ^ y.GetHashCode() ^ width.GetHashCode() ^ height.GetHashCode(); }
    }

    public class Object { }

    public class Texture : Object
    {
        public virtual IntPtr GetNativeTexturePtr() { return IntPtr.Zero; }
    }

    // Each texture gets a distinct fake native pointer once it is created, a new one on every Create.
    public class RenderTexture : Texture
    {
        static long nextNative = 0x10000;
        IntPtr native;
        public int width, height;
        public RenderTexture(int width, int height, int depth) { this.width = width; this.height = height; }
        public bool IsCreated() { return native != IntPtr.Zero; }
        public bool Create() { native = new IntPtr(nextNative += 0x100); return true; }
        public void Release() { native = IntPtr.Zero; }
        public override IntPtr GetNativeTexturePtr() { if (!IsCreated()) Create(); return native; }
    }

    public class Component : Object { }
    public class Behaviour : Component { }

    public class YieldInstruction { }
    public sealed class WaitForEndOfFrame : YieldInstruction { }
    public sealed class Coroutine : YieldInstruction
    {
        internal readonly IEnumerator routine;
        internal Coroutine(IEnumerator routine) { this.routine = routine; }
    }

    public class MonoBehaviour : Behaviour
    {
        // The engine runs a coroutine up to its first yield at once and resumes it at the end of each frame.
        static readonly List<Coroutine> running = new List<Coroutine>();

        public Coroutine StartCoroutine(IEnumerator routine)
        {
            var coroutine = new Coroutine(routine);
            if (routine.MoveNext()) running.Add(coroutine);
            return coroutine;
        }

        public void StopCoroutine(Coroutine coroutine) { running.Remove(coroutine); }

        // Test driver: what the engine does at the end of a frame.
        public static void EndFrame()
        {
            for (int i = running.Count - 1; i >= 0; i--)
                if (!running[i].routine.MoveNext()) running.RemoveAt(i);
        }
    }

    public static class GL
    {
        // Test view of the engine's plugin event queue: the last event issued and how many so far.
        public static IntPtr LastCallback;
        public static int LastEventId;
        public static int IssuedCount;

        public static void IssuePluginEvent(IntPtr callback, int eventID)
        {
            LastCallback = callback;
            LastEventId = eventID;
            IssuedCount++;
        }
    }

    public static class Debug
    {
        public static readonly List<string> Warnings = new List<string>();
        public static void LogWarning(object message) { Warnings.Add(message.ToString()); }
    }
}
