// The engine stand-in's rendering types: textures with fake native pointers, formats and contents,
// cameras with their callbacks and command buffers, the plugin event queue and the scriptable pipeline's
// callbacks, as far as the package uses them. Engine.cs renders the cameras in the engine's order.
using System;
using System.Collections;
using System.Collections.Generic;
using UnityEngine.Experimental.Rendering;
using UnityEngine.Rendering;

namespace UnityEngine
{
    public enum ColorSpace { Uninitialized = -1, Gamma = 0, Linear = 1 }

    public static class QualitySettings
    {
        public static ColorSpace activeColorSpace { get; internal set; }
    }

    public static class SystemInfo
    {
        public static GraphicsDeviceType graphicsDeviceType { get; internal set; }
        public static bool graphicsUVStartsAtTop { get; internal set; }
        public static string processorType { get; internal set; }
    }

    public enum RenderTextureFormat { ARGB32 = 0, Depth = 1, ARGBHalf = 2, Default = 7, ARGB2101010 = 8, DefaultHDR = 9, ARGB64 = 10, ARGBFloat = 11, RGFloat = 12, BGRA32 = 20, RGB111110Float = 22 }
    public enum RenderTextureReadWrite { Default = 0, Linear = 1, sRGB = 2 }

    public class Texture : Object
    {
        public virtual int width { get; set; }
        public virtual int height { get; set; }
        public virtual IntPtr GetNativeTexturePtr() { return IntPtr.Zero; }
    }

    // Each creation gets a distinct fake native pointer; asking a texture that is not created for its
    // pointer creates it, as the engine does, so a test sees a component that revives a released texture.
    // Every GetNativeTexturePtr counts as one wait for the render thread (Engine.NativePointerSyncs).
    // sRGB and graphicsFormat come from the format, the readWrite argument and the colour space at
    // construction, so that two ARGB32 textures may differ in both.
    public class RenderTexture : Texture
    {
        static long nextNative = 0x10000;
        internal static int syncs;
        internal IntPtr native;
        int w, h, aa = 1;
        GraphicsFormat graphics;
        internal int creations;
        // What was drawn into it, while Engine.TrackContents is on: "frame:camera" words, oldest first.
        internal string content = "uninitialised";

        public RenderTexture(int width, int height, int depth) : this(width, height, depth, RenderTextureFormat.ARGB32, RenderTextureReadWrite.Default) { }
        public RenderTexture(int width, int height, int depth, RenderTextureFormat format) : this(width, height, depth, format, RenderTextureReadWrite.Default) { }
        public RenderTexture(int width, int height, int depth, RenderTextureFormat format, RenderTextureReadWrite readWrite)
        {
            w = width; h = height;
            bool srgb = readWrite == RenderTextureReadWrite.sRGB ||
                        (readWrite == RenderTextureReadWrite.Default && QualitySettings.activeColorSpace == ColorSpace.Linear);
            graphics = Formats.Of(format, srgb);
        }
        public RenderTexture(int width, int height, int depth, GraphicsFormat format) { w = width; h = height; graphics = format; }

        public RenderTextureFormat format { get { return Formats.Of(graphics); } }
        public GraphicsFormat graphicsFormat
        {
            get { return graphics; }
            set { RefuseWhileCreated("graphicsFormat"); graphics = value; }
        }
        public bool sRGB { get { return Formats.IsSRGB(graphics); } }
        public int antiAliasing
        {
            get { return aa; }
            set { RefuseWhileCreated("antiAliasing"); aa = value; }
        }
        // Multisampled and bound as such: the engine does not resolve it, so sampling it as a plain
        // texture (a blit) reads no picture; ResolveAntiAliasedSurface does.
        bool ms;
        public bool bindTextureMS
        {
            get { return ms; }
            set { RefuseWhileCreated("bindTextureMS"); ms = value; }
        }
        internal bool SamplesUnresolved { get { return ms && aa > 1; } }
        public void ResolveAntiAliasedSurface(RenderTexture target) { PluginEvents.Resolve(this, target); }
        // The engine refuses a new size or format on a created texture: it must be released first.
        public override int width { get { return w; } set { RefuseWhileCreated("width"); w = value; } }
        public override int height { get { return h; } set { RefuseWhileCreated("height"); h = value; } }
        void RefuseWhileCreated(string what)
        {
            if (IsCreated()) throw new InvalidOperationException(what + " of a created render texture");
        }
        public bool IsCreated() { return native != IntPtr.Zero && this; }
        public bool Create()
        {
            if (!this) throw new InvalidOperationException("Create on a destroyed render texture");
            if (!IsCreated())
            {
                native = new IntPtr(nextNative += 0x100);
                creations++;
                content = "uninitialised";
            }
            return true;
        }
        public void Release() { native = IntPtr.Zero; }
        public override IntPtr GetNativeTexturePtr()
        {
            if (!this) throw new NullReferenceException("GetNativeTexturePtr on a destroyed texture");
            syncs++;
            if (!IsCreated()) Create();
            return native;
        }
        internal override void OnDestroyedByEngine() { Release(); }
        public static RenderTexture active { get; set; }
    }

    // The format tables the engine applies: which graphics format a RenderTextureFormat and an sRGB
    // choice give (only 8-bit colour formats have an sRGB variant), and back.
    static class Formats
    {
        public static GraphicsFormat Of(RenderTextureFormat format, bool srgb)
        {
            switch (format)
            {
                case RenderTextureFormat.ARGB32:
                case RenderTextureFormat.Default: return srgb ? GraphicsFormat.R8G8B8A8_SRGB : GraphicsFormat.R8G8B8A8_UNorm;
                case RenderTextureFormat.BGRA32: return srgb ? GraphicsFormat.B8G8R8A8_SRGB : GraphicsFormat.B8G8R8A8_UNorm;
                case RenderTextureFormat.ARGBHalf:
                case RenderTextureFormat.DefaultHDR: return GraphicsFormat.R16G16B16A16_SFloat;
                case RenderTextureFormat.ARGBFloat: return GraphicsFormat.R32G32B32A32_SFloat;
                case RenderTextureFormat.RGFloat: return GraphicsFormat.R32G32_SFloat;
                case RenderTextureFormat.RGB111110Float: return GraphicsFormat.B10G11R11_UFloatPack32;
                case RenderTextureFormat.ARGB2101010: return GraphicsFormat.A2B10G10R10_UNormPack32;
                case RenderTextureFormat.ARGB64: return GraphicsFormat.R16G16B16A16_UNorm;
                default: return GraphicsFormat.None;
            }
        }

        public static RenderTextureFormat Of(GraphicsFormat format)
        {
            switch (format)
            {
                case GraphicsFormat.R8G8B8A8_SRGB:
                case GraphicsFormat.R8G8B8A8_UNorm: return RenderTextureFormat.ARGB32;
                case GraphicsFormat.B8G8R8A8_SRGB:
                case GraphicsFormat.B8G8R8A8_UNorm: return RenderTextureFormat.BGRA32;
                case GraphicsFormat.R16G16B16A16_SFloat: return RenderTextureFormat.ARGBHalf;
                case GraphicsFormat.R32G32B32A32_SFloat: return RenderTextureFormat.ARGBFloat;
                case GraphicsFormat.R32G32_SFloat: return RenderTextureFormat.RGFloat;
                case GraphicsFormat.B10G11R11_UFloatPack32: return RenderTextureFormat.RGB111110Float;
                case GraphicsFormat.A2B10G10R10_UNormPack32: return RenderTextureFormat.ARGB2101010;
                case GraphicsFormat.R16G16B16A16_UNorm: return RenderTextureFormat.ARGB64;
                default: return RenderTextureFormat.Depth;
            }
        }

        public static bool IsSRGB(GraphicsFormat format)
        {
            return format == GraphicsFormat.R8G8B8A8_SRGB || format == GraphicsFormat.B8G8R8A8_SRGB;
        }
    }

    // A game object holds components; adding one adds what it requires first, then wakes and enables
    // it, as the engine does for an active object.
    public sealed class GameObject : Object
    {
        internal readonly List<Component> components = new List<Component>();
        public GameObject(string name)
        {
            this.name = name;
            transform = AddComponent<Transform>();
        }
        public Transform transform { get; private set; }
        public T AddComponent<T>() where T : Component, new() { return (T)AddComponent(typeof(T)); }
        public T GetComponent<T>() where T : Component
        {
            foreach (Component c in components) if (c is T) return (T)c;
            return null;
        }
        Component AddComponent(Type type)
        {
            foreach (RequireComponent required in type.GetCustomAttributes(typeof(RequireComponent), true))
            {
                bool present = false;
                foreach (Component c in components) present |= required.m_Type0.IsInstanceOfType(c);
                if (!present) AddComponent(required.m_Type0);
            }
            var component = (Component)Activator.CreateInstance(type);
            component.gameObject = this;
            components.Add(component);
            var behaviour = component as Behaviour;
            if (behaviour != null) behaviour.enabled = true;
            foreach (string message in new[] { "Awake", "OnEnable" })
            {
                var method = type.GetMethod(message, System.Reflection.BindingFlags.Instance | System.Reflection.BindingFlags.Public | System.Reflection.BindingFlags.NonPublic);
                if (method != null && method.GetParameters().Length == 0) method.Invoke(component, null);
            }
            return component;
        }
    }

    public class Component : Object
    {
        public GameObject gameObject { get; internal set; }
        public Transform transform { get { return gameObject != null ? gameObject.transform : null; } }
        public T GetComponent<T>() where T : Component { return gameObject != null ? gameObject.GetComponent<T>() : null; }
        public Component GetComponent(Type type)
        {
            if (gameObject == null) return null;
            foreach (Component c in gameObject.components) if (type.IsInstanceOfType(c)) return c;
            return null;
        }
    }

    public sealed class Transform : Component
    {
        public Transform parent { get; private set; }
        public Vector3 localPosition { get; set; }
        public Quaternion localRotation { get; set; }
        public void SetParent(Transform newParent, bool worldPositionStays) { parent = newParent; }
        // Local axes only as far as the sample's camera needs: the offset is added as it is.
        public void Translate(Vector3 translation, Space relativeTo) { localPosition = localPosition + translation; }
    }

    public class Behaviour : Component
    {
        // Enabled from the start, as a component the engine adds.
        public bool enabled { get; set; } = true;
        public bool isActiveAndEnabled { get { return enabled && this; } }
    }

    public enum CameraClearFlags { Skybox = 1, Color = 2, SolidColor = 2, Depth = 3, Nothing = 4 }
    public enum CameraType { Game = 1, SceneView = 2, Preview = 4, VR = 8, Reflection = 16 }

    // A camera's own callbacks and command buffers; Engine.Frame renders the scene's enabled cameras in
    // the engine's order and counts each render.
    public class Camera : Behaviour
    {
        public delegate void CameraCallback(Camera cam);
        public static CameraCallback onPreCull;
        public static CameraCallback onPreRender;
        public static CameraCallback onPostRender;
        public RenderTexture targetTexture { get; set; }
        public Rect rect { get; set; }
        public float depth { get; set; }
        public CameraClearFlags clearFlags { get; set; }
        public bool orthographic { get; set; }
        public float orthographicSize { get; set; }
        public float aspect { get { return targetTexture != null ? (float)targetTexture.width / targetTexture.height : 1f; } }
        internal readonly List<KeyValuePair<CameraEvent, CommandBuffer>> buffers = new List<KeyValuePair<CameraEvent, CommandBuffer>>();
        internal int renders;
        internal bool rendering;
        public CameraType cameraType { get; set; } = CameraType.Game;
        // Renders the camera now, enabled or not, with its callbacks, command buffers and image effects;
        // on a scriptable pipeline as a context of its own.
        public void Render() { StandIn.Engine.RenderView(this); }
        // A scriptable pipeline's camera stack (URP): a base camera's overlays, drawn over its picture.
        internal readonly List<Camera> overlays = new List<Camera>();
        internal bool isOverlay;
        public Camera() { rect = new Rect(0f, 0f, 1f, 1f); clearFlags = CameraClearFlags.Skybox; }
        // A ray from the viewport point, its origin the point itself: enough to check what was asked.
        public Ray ViewportPointToRay(Vector3 position) { return new Ray(position, new Vector3(0f, 0f, 1f)); }

        public void AddCommandBuffer(CameraEvent evt, CommandBuffer buffer) { buffers.Add(new KeyValuePair<CameraEvent, CommandBuffer>(evt, buffer)); }
        public void RemoveCommandBuffer(CameraEvent evt, CommandBuffer buffer)
        {
            for (int i = buffers.Count - 1; i >= 0; i--)
                if (buffers[i].Key == evt && buffers[i].Value == buffer) buffers.RemoveAt(i);
        }
        public int commandBufferCount { get { return buffers.Count; } }

        // The enabled cameras of the scene that Engine.Frame renders.
        internal static readonly List<Camera> scene = new List<Camera>();
        public static int allCamerasCount
        {
            get
            {
                int n = 0;
                for (int i = 0; i < scene.Count; i++) if (scene[i].isActiveAndEnabled) n++;
                return n;
            }
        }
        public static int GetAllCameras(Camera[] cameras)
        {
            if (cameras.Length < allCamerasCount) throw new ArgumentException("an array smaller than allCamerasCount");
            int n = 0;
            for (int i = 0; i < scene.Count && n < cameras.Length; i++)
                if (scene[i].isActiveAndEnabled) cameras[n++] = scene[i];
            return n;
        }
    }

    public static class Graphics
    {
        public static void Blit(Texture source, RenderTexture dest) { PluginEvents.Blit(source, dest); }
        public static void ExecuteCommandBuffer(CommandBuffer buffer) { buffer.Execute(); }
    }

    public static class GL
    {
        public static void IssuePluginEvent(IntPtr callback, int eventID) { PluginEvents.Issue(callback, eventID); }
    }

    // What reached the engine's render thread: plugin events and blits, in order.
    public static class PluginEvents
    {
        public static IntPtr LastCallback;
        public static int LastEventId;
        public static int IssuedCount;
        public static int BlitCount;
        public static Texture LastBlitSource;
        public static RenderTexture LastBlitDest;
        // Called with each event as it is issued, so a test can look at what the texture was then.
        public static Action<int> OnIssue;

        internal static void Issue(IntPtr callback, int eventId)
        {
            LastCallback = callback;
            LastEventId = eventId;
            IssuedCount++;
            if (OnIssue != null) OnIssue(eventId);
        }

        internal static void Blit(Texture source, RenderTexture dest)
        {
            if (!source || !dest) throw new NullReferenceException("blit with a destroyed texture");
            BlitCount++;
            LastBlitSource = source;
            LastBlitDest = dest;
            var from = source as RenderTexture;
            if (from != null) dest.content = from.SamplesUnresolved ? "unresolved" : from.content;
        }

        // The engine's resolve: into a single-sampled texture of the same size and format.
        internal static void Resolve(RenderTexture source, RenderTexture target)
        {
            if (!source || !target) throw new NullReferenceException("resolve with a destroyed texture");
            if (target.width != source.width || target.height != source.height || target.graphicsFormat != source.graphicsFormat || target.antiAliasing != 1)
                throw new ArgumentException("a resolve target of another size, format or sample count");
            if (!target.IsCreated()) target.Create();
            ResolveCount++;
            target.content = source.content;
        }
        public static int ResolveCount;
    }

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
        internal static readonly List<Coroutine> running = new List<Coroutine>();

        public Coroutine StartCoroutine(IEnumerator routine)
        {
            var coroutine = new Coroutine(routine);
            if (routine.MoveNext()) running.Add(coroutine);
            return coroutine;
        }

        public void StopCoroutine(Coroutine coroutine) { running.Remove(coroutine); }

        internal static void ResumeAtEndOfFrame()
        {
            for (int i = running.Count - 1; i >= 0; i--)
                if (!running[i].routine.MoveNext()) running.RemoveAt(i);
        }
    }
}

namespace UnityEngine.Experimental.Rendering
{
    public enum GraphicsFormat
    {
        None = 0, R8G8B8A8_SRGB = 8, R8G8B8A8_UNorm = 4, B8G8R8A8_SRGB = 59, B8G8R8A8_UNorm = 55,
        R16G16B16A16_UNorm = 52, R16G16B16A16_SFloat = 48, R32G32B32A32_SFloat = 51, R32G32_SFloat = 46,
        B10G11R11_UFloatPack32 = 74, A2B10G10R10_UNormPack32 = 66,
    }
}

namespace UnityEngine.Rendering
{
    public enum GraphicsDeviceType { OpenGL2 = 0, Direct3D9 = 1, Direct3D11 = 2, Null = 4, OpenGLCore = 17, Metal = 16, Direct3D12 = 18, Vulkan = 21 }

    // The built-in pipeline's points in a camera's render where its command buffers run, as far as the
    // stand-in renders them (Engine.cs).
    public enum CameraEvent { AfterForwardAlpha = 17, BeforeImageEffects = 18, AfterImageEffects = 19, AfterEverything = 20 }

    public class ScriptableObject : Object { }
    // What a pipeline of its own does beside the callbacks everyone hears (the HDRP stand-in keeps
    // per-camera history), told of each camera it renders and of each context's end.
    public abstract class RenderPipelineAsset : ScriptableObject
    {
        protected internal virtual void CameraRendered(Camera camera) { }
        protected internal virtual void ContextRendered(ScriptableRenderContext context) { }
    }

    public static class GraphicsSettings
    {
        public static RenderPipelineAsset currentRenderPipeline { get; internal set; }
    }

    public struct RenderTargetIdentifier
    {
        internal readonly RenderTexture texture;
        RenderTargetIdentifier(RenderTexture texture) { this.texture = texture; }
        public static implicit operator RenderTargetIdentifier(Texture texture) { return new RenderTargetIdentifier(texture as RenderTexture); }
    }

    // Recorded commands are plain records, so that a reused buffer allocates nothing frame after frame.
    public class CommandBuffer : IDisposable
    {
        struct Command
        {
            public Texture source;
            public RenderTexture dest;
            public IntPtr callback;
            public int eventId;
            public bool isBlit, isResolve;
        }
        readonly List<Command> commands = new List<Command>();
        public string name { get; set; }
        public void Clear() { commands.Clear(); }
        public void Blit(Texture source, RenderTargetIdentifier dest) { commands.Add(new Command { source = source, dest = dest.texture, isBlit = true }); }
        public void IssuePluginEvent(IntPtr callback, int eventID) { commands.Add(new Command { callback = callback, eventId = eventID }); }
        public void ResolveAntiAliasedSurface(RenderTexture rt, RenderTexture target) { commands.Add(new Command { source = rt, dest = target, isResolve = true }); }
        public void Release() { commands.Clear(); }
        public void Dispose() { Release(); }
        internal void Execute()
        {
            for (int i = 0; i < commands.Count; i++)
            {
                Command c = commands[i];
                if (c.isResolve) PluginEvents.Resolve((RenderTexture)c.source, c.dest);
                else if (c.isBlit) PluginEvents.Blit(c.source, c.dest);
                else PluginEvents.Issue(c.callback, c.eventId);
            }
        }
    }

    // Commands queued on the context run when it is submitted, as the scriptable pipeline does.
    public struct ScriptableRenderContext
    {
        readonly List<CommandBuffer> queued;
        internal ScriptableRenderContext(List<CommandBuffer> queued) { this.queued = queued; }
        public void ExecuteCommandBuffer(CommandBuffer buffer)
        {
            if (queued == null) throw new InvalidOperationException("a context the pipeline did not hand out");
            queued.Add(buffer);
        }
        public void Submit()
        {
            for (int i = 0; i < queued.Count; i++) queued[i].Execute();
            queued.Clear();
        }
    }

    public static class RenderPipelineManager
    {
        public static event Action<ScriptableRenderContext, Camera> endCameraRendering;
        public static event Action<ScriptableRenderContext, List<Camera>> endContextRendering;

        internal static void RaiseEndCamera(ScriptableRenderContext context, Camera camera)
        {
            if (endCameraRendering != null) endCameraRendering(context, camera);
        }
        internal static void RaiseEndContext(ScriptableRenderContext context, List<Camera> cameras)
        {
            if (endContextRendering != null) endContextRendering(context, cameras);
        }
        internal static int Subscribers
        {
            get
            {
                return (endCameraRendering == null ? 0 : endCameraRendering.GetInvocationList().Length) +
                       (endContextRendering == null ? 0 : endContextRendering.GetInvocationList().Length);
            }
        }
    }
}
