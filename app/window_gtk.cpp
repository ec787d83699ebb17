// The own window on GTK 3 with a WebKitGTK view filling it.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <fmt/format.h>

#include <atomic>
#include <cmath>
#include <utility>

#include "app/env.h"
#include "app/window.h"

namespace app {

namespace {

// How long making the view may take before the window goes on without it being ready.
constexpr guint kViewStartMs = 20000;

// One thread calls run() and drives the GTK main context, and the signal handlers set the plain
// flags there that run() and waitForView() read. show() and close() pass their work through
// post(), so it happens on that same thread. The handlers get the host itself as their data
// pointer, so the host has to outlive its windows.
class GtkHost final : public UiHost {
 public:
  // Joins the three numbers of the library loaded at run time, so 2, 50 and 6 become "2.50.6". It
  // needs no display and has no failing path.
  core::Result<std::string> available() override {
    return fmt::format("{}.{}.{}", webkit_get_major_version(), webkit_get_minor_version(), webkit_get_micro_version());
  }

  // Blocks until the window is destroyed. Failures before the window exists are reported as
  // HostError::window, later ones as HostError::view, after the window has been taken down. The
  // handlers read the spec through spec_ while the loop runs, so the caller must keep it alive
  // until this returns.
  std::expected<void, HostError> run(const WindowSpec& spec) override {
    spec_ = &spec;
    // gtk_init would end the whole process when no display opens; the check variant lets the
    // caller get an error instead.
    if (!gtk_init_check(nullptr, nullptr)) return std::unexpected(HostError{HostError::window, displayProblem()});
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    // GDK may know no primary monitor, on Wayland for instance, so the first one stands in.
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) return std::unexpected(HostError{HostError::window, "the display has no monitor"});
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    // GTK sizes are already in the monitor's scaled units; the font resolution carries
    // any further scaling the user asked for, as the system DPI does elsewhere.
    double resolution = gdk_screen_get_resolution(gdk_screen_get_default());
    // GDK reports -1 when no font resolution is set, which counts as 96 here. A work area of
    // 1920x1040 at 144 gives a window of 1860x980 with a minimum of 1290x840.
    Geometry g = windowGeometry({area.x, area.y, area.width, area.height},
                                resolution > 0 ? static_cast<int>(std::lround(resolution)) : 96);

    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), spec.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window_), g.window.w, g.window.h);
    gtk_window_move(GTK_WINDOW(window_), g.window.x, g.window.y);
    // The mask passed below names the minimum size alone, so GTK ignores the other fields.
    GdkGeometry hints{};
    hints.min_width = g.minW;
    hints.min_height = g.minH;
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);
    g_signal_connect(window_, "delete-event", G_CALLBACK(onDelete), this);
    // This signal also comes when the program destroys the window, so onDestroy is the one place
    // that records its end.
    g_signal_connect(window_, "destroy", G_CALLBACK(onDestroy), this);
    // From here exists() is true, and it stays true when the view fails or the window closes.
    made_ = true;

    if (!makeView()) {
      // Destroying runs onDestroy, so a show() or close() still queued finds destroyed_ set and
      // does nothing.
      gtk_widget_destroy(window_);
      return std::unexpected(HostError{HostError::view, "the web view could not be made"});
    }
    gtk_widget_show_all(window_);
    gtk_window_present(GTK_WINDOW(window_));
    // Key presses reach the page without a click first.
    gtk_widget_grab_focus(view_);
    // The load has to start before the wait, because its commit or failure is what normally ends
    // waitForView().
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view_), spec.url.c_str());
    if (!waitForView()) {
      // The user may have closed the window as well, and the widget must not be destroyed a second
      // time.
      if (!destroyed_) gtk_widget_destroy(window_);
      return std::unexpected(HostError{HostError::view, "the web view's page process ended at start"});
    }
    if (destroyed_) return {};  // closed by the user while the view started
    // Called before the main loop starts. Whatever the hook posts waits in the default context and
    // runs once the loop does.
    if (spec.ready) spec.ready();
    loop_ = g_main_loop_new(nullptr, FALSE);
    // If the window went while loop_ was still null, onDestroy had no loop to quit. Running it now
    // would block forever.
    if (!destroyed_) g_main_loop_run(loop_);
    return {};
  }

  // Returns at once, and the window is raised later on the loop's thread. Both conditions are
  // tested there because the window may not exist yet or may be gone by then.
  void show() override {
    post([this] {
      if (!window_ || destroyed_) return;
      gtk_window_deiconify(GTK_WINDOW(window_));
      gtk_window_present(GTK_WINDOW(window_));
    });
  }

  // gtk_widget_destroy sends no delete-event, so onDelete and its question are passed over.
  void close() override {
    post([this] {
      if (window_ && !destroyed_) gtk_widget_destroy(window_);
    });
  }

  // May be called from other threads, since GLib locks the context when a source is added. The
  // source takes a C function and a pointer, so the std::function moves to the heap. The last
  // argument deletes it when the source goes, whether or not it ran. Default priority keeps the
  // work from waiting behind redraws, as it would at idle priority.
  void post(std::function<void()> fn) override {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          // Ends the source after one run; otherwise the function would be called again and again.
          return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(fn)),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }

  bool exists() const override { return made_; }

  // The list follows GDK's monitor index, the same numbering mainMonitor() returns. Without a
  // display it is empty.
  std::vector<Monitor> monitors() override {
    std::vector<Monitor> list;
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return list;
    // The resolution belongs to the screen, not to a monitor, so one value serves the whole list.
    const double dpi = gdk_screen_get_resolution(gdk_screen_get_default());
    for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
      GdkMonitor* m = gdk_display_get_monitor(display, i);
      GdkRectangle r, w;
      gdk_monitor_get_geometry(m, &r);
      gdk_monitor_get_workarea(m, &w);
      const char* model = gdk_monitor_get_model(m);
      // The scale multiplies the monitor's whole-number factor by the font scaling: factor 2 at
      // 144 gives 2 * 144 / 96 = 3. An unknown resolution gives 0. GDK may have no model name, and
      // std::string can't be made from null.
      list.push_back({.name = model ? model : "",
                      .rect = {r.x, r.y, r.width, r.height},
                      .work = {w.x, w.y, w.width, w.height},
                      .primary = gdk_monitor_is_primary(m) != FALSE,
                      .scale = dpi > 0 ? gdk_monitor_get_scale_factor(m) * dpi / 96 : 0});
    }
    return list;
  }

  // Returns an index into monitors(), or -1 when there is no display, no live window or no match.
  // The GdkWindow is also null until GTK has realized the widget.
  int mainMonitor() override {
    GdkDisplay* display = gdk_display_get_default();
    GdkWindow* own = window_ && !destroyed_ ? gtk_widget_get_window(window_) : nullptr;
    if (!display || !own) return -1;
    // GDK answers with a pointer rather than an index, so the loop below looks for the same
    // pointer.
    GdkMonitor* near = gdk_display_get_monitor_at_window(display, own);
    for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
      if (gdk_display_get_monitor(display, i) == near) return i;
    }
    return -1;
  }

  // Needs the main view, whose web context it shares, so run() must have come that far. The window
  // is built but stays hidden until showOutput() gives it a place and a page.
  std::expected<void, HostError> makeOutput(const std::string& title, OutputHooks hooks) override {
    if (!view_) return std::unexpected(HostError{HostError::window, "the main window isn't there"});
    out_ = {};
    // Stored after the reset above, which would otherwise clear the hooks again.
    out_.hooks = std::move(hooks);
    out_.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(out_.window), title.c_str());
    g_signal_connect(out_.window, "delete-event", G_CALLBACK(onOutputDelete), this);
    WebKitWebsitePolicies* policies =
        webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW_WITHOUT_SOUND, nullptr);
    // The main window's context: one per data folder.
    out_.view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context",
                                        webkit_web_view_get_context(WEBKIT_WEB_VIEW(view_)), "website-policies",
                                        policies, nullptr));
    // The view holds its own reference to the policies by now, so only the one from creating them
    // is dropped.
    g_object_unref(policies);
    if (!out_.view) {
      // Takes down the window made above, so a failed call leaves out_ empty.
      dropOutput();
      return std::unexpected(HostError{HostError::view, "the web view could not be made"});
    }
    WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(out_.view));
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    // Nobody clicks in the output window, so its media has to start without a gesture.
    webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
    // Shows black instead of the default white until the page paints.
    GdkRGBA black{0, 0, 0, 1};
    webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(out_.view), &black);
    g_signal_connect(out_.view, "context-menu", G_CALLBACK(onOutputMenu), nullptr);
    g_signal_connect(out_.view, "decide-policy", G_CALLBACK(onOutputPolicy), this);
    g_signal_connect(out_.view, "load-changed", G_CALLBACK(onOutputLoad), this);
    g_signal_connect(out_.view, "web-process-terminated", G_CALLBACK(onOutputTerminated), this);
    gtk_container_add(GTK_CONTAINER(out_.window), out_.view);
    // Only the view is marked visible; the window around it is left hidden.
    gtk_widget_show(out_.view);
    return {};
  }

  // Without an output window this does nothing. In full mode the window has no frame, stays above
  // others, is left out of taskbar and pager and takes no focus, so typing stays with the window
  // in use. Each property is set in both modes, so a switch from one to the other leaves nothing
  // behind.
  void showOutput(const OutputSpec& spec) override {
    if (!out_.window) return;
    GtkWindow* w = GTK_WINDOW(out_.window);
    // Has to be set before the load, because onOutputPolicy compares the target with it.
    out_.url = spec.url;
    gtk_window_set_decorated(w, !spec.full);
    gtk_window_set_keep_above(w, spec.full);
    gtk_window_set_skip_taskbar_hint(w, spec.full);
    gtk_window_set_skip_pager_hint(w, spec.full);
    gtk_window_set_accept_focus(w, !spec.full);
    // Set before the window is shown, since it decides whether mapping the window takes the focus.
    gtk_window_set_focus_on_map(w, !spec.full);
    gtk_window_move(w, spec.rect.x, spec.rect.y);
    gtk_window_resize(w, spec.rect.w, spec.rect.h);
    gtk_widget_show(out_.window);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(out_.view), spec.url.c_str());
    if (!spec.full) gtk_window_present(w);
  }

  // Keeps the window and view for the next showOutput().
  void hideOutput() override {
    if (!out_.window) return;
    // A hidden page could go on playing, so a blank one replaces it. navigation() counts
    // about:blank as staying, so onOutputPolicy lets it through.
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(out_.view), "about:blank");
    gtk_widget_hide(out_.window);
  }

  // Destroying the window takes the view inside it along. The reset then clears both pointers, the
  // hooks and started, so calling this twice does no harm.
  void dropOutput() override {
    if (out_.window) gtk_widget_destroy(out_.window);
    out_ = {};
  }

  void keepAwake(bool on) override { awake_.set(on); }

 private:
  // The desktop's screensaver inhibit over D-Bus. The desktop holds it as long as the
  // connection lives and the cookie is not handed back, so both are kept.
  class ScreenSaverInhibit {
   public:
    ~ScreenSaverInhibit() {
      if (bus_) g_object_unref(bus_);
    }
    // Notes the latest wish, then acts only if that changes something: no second request goes out
    // while one is pending or a cookie is held. Switching off during a request sends nothing here;
    // onInhibit sees want_ and hands the cookie back.
    void set(bool on) {
      want_ = on;
      if (on && !cookie_ && !asking_ && connect()) {
        asking_ = true;
        // Asynchronous, so the window doesn't freeze while the desktop answers. The call gives up
        // after 5000 ms and still reaches onInhibit.
        g_dbus_connection_call(bus_, kName, kPath, kName, "Inhibit",
                               g_variant_new("(ss)", "Lumastrider", "Playing out"), G_VARIANT_TYPE("(u)"),
                               G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, onInhibit, this);
      } else if (!on && cookie_) {
        // The cookie is cleared as it is handed over, so another set(false) doesn't return it
        // twice.
        release(std::exchange(cookie_, 0));
      }
    }

   private:
    static constexpr const char* kName = "org.freedesktop.ScreenSaver";
    static constexpr const char* kPath = "/org/freedesktop/ScreenSaver";

    // Connects on first use and keeps the connection. A failure is remembered, so later calls
    // return false without blocking on the bus again.
    bool connect() {
      if (!bus_ && !failed_) {
        bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        failed_ = !bus_;  // no session bus: nothing to ask, now or later
      }
      return bus_ != nullptr;
    }
    // No callback is given, so the reply is dropped and a failure goes unnoticed.
    void release(guint32 cookie) {
      g_dbus_connection_call(bus_, kName, kPath, kName, "UnInhibit", g_variant_new("(u)", cookie), nullptr,
                             G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr, nullptr);
    }
    static void onInhibit(GObject* bus, GAsyncResult* result, gpointer data) {
      auto* self = static_cast<ScreenSaverInhibit*>(data);
      // Cleared before the answer is looked at, so after an error a later set(true) may ask again.
      self->asking_ = false;
      GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
      if (!answer) return;  // the desktop offers none
      guint32 cookie = 0;
      g_variant_get(answer, "(u)", &cookie);
      g_variant_unref(answer);
      if (self->want_) self->cookie_ = cookie;
      else self->release(cookie);  // ended while it was being asked
    }

    GDBusConnection* bus_ = nullptr;
    bool failed_ = false, want_ = false, asking_ = false;
    // 0 means that no inhibit is held.
    guint32 cookie_ = 0;
  };

  // The playout's output window.
  struct OutputWindow {
    // Null while there is no output; showOutput() and hideOutput() test this.
    GtkWidget* window = nullptr;
    GtkWidget* view = nullptr;
    OutputHooks hooks;
    std::string url;       // navigation stays within its origin
    bool started = false;  // a page has loaded in its view
  };

  // Leaves the decision to the hook, which may hide or drop the output. TRUE stops GTK's default,
  // which would destroy the window.
  static gboolean onOutputDelete(GtkWidget*, GdkEvent*, GtkHost* self) {
    if (self->out_.hooks.closeRequested) self->out_.hooks.closeRequested();
    return TRUE;  // hidden, never destroyed by the user
  }

  // TRUE keeps the browser's context menu off the output.
  static gboolean onOutputMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
    return TRUE;
  }

  // Lets a navigation pass only within the origin of out_.url. New windows are refused even there,
  // and unlike in onPolicy nothing is handed to the default browser.
  static gboolean onOutputPolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 GtkHost* self) {
    // A response decision is another type that carries no navigation action, so the cast below
    // would be wrong for it.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    std::string uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && navigation(self->out_.url, uri) == Navigation::stay)
      return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }

  // Once a page has committed, onOutputTerminated no longer reports the end of the process as a
  // failed start.
  static void onOutputLoad(WebKitWebView*, WebKitLoadEvent event, GtkHost* self) {
    if (event == WEBKIT_LOAD_COMMITTED) self->out_.started = true;
  }

  static void onOutputTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, GtkHost* self) {
    if (self->out_.started) return;
    // Told after the signal, so that the hook may drop the view.
    self->post([self] {
      // Looked up when the posted call runs, because dropOutput() may have cleared the hooks
      // since.
      if (self->out_.hooks.viewFailed) self->out_.hooks.viewFailed();
    });
  }

  // Says why GTK could not start. Wayland's name wins when both variables are set; with only
  // DISPLAY=:0 the text ends in "display :0".
  static std::string displayProblem() {
    if (!envSet("DISPLAY") && !envSet("WAYLAND_DISPLAY")) return "no display: DISPLAY and WAYLAND_DISPLAY are unset";
    std::string name = envSet("WAYLAND_DISPLAY") ? envValue("WAYLAND_DISPLAY") : envValue("DISPLAY");
    return "can't open the display " + name;
  }

  // Needs window_, which takes the view in, and spec_. Cookies and storage go to "data" and the
  // cache to "cache" below the spec's data folder.
  bool makeView() {
    std::string data = (spec_->dataDir / "data").string(), cache = (spec_->dataDir / "cache").string();
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new("base-data-directory", data.c_str(),
                                                                        "base-cache-directory", cache.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
    // The context keeps its own reference to the manager, as the view does to the context below.
    g_object_unref(manager);
    view_ = webkit_web_view_new_with_context(context);
    g_object_unref(context);
    if (!view_) return false;
    WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view_));
    webkit_settings_set_enable_developer_extras(settings, spec_->inspect);
    // The handlers are connected before run() starts the load, so they see its first events.
    g_signal_connect(view_, "permission-request", G_CALLBACK(onPermission), this);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(onPolicy), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(onLoad), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(onLoadFailed), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(onTerminated), this);
    gtk_container_add(GTK_CONTAINER(window_), view_);
    return true;
  }

  // Runs the loop until the first load commits or fails (the view runs), the page
  // process ends first (false), the window is closed, or the start takes too long.
  bool waitForView() {
    bool late = false;
    // The timer writes to a local variable, so it must not outlive this call. It also wakes the
    // blocking iteration above all when no other event arrives.
    guint timer = g_timeout_add(
        kViewStartMs,
        [](gpointer late) -> gboolean {
          *static_cast<bool*>(late) = true;
          return G_SOURCE_REMOVE;
        },
        &late);
    while (!started_ && !viewDied_ && !destroyed_ && !late) g_main_context_iteration(nullptr, TRUE);
    // A timer that has fired removed itself, and GLib complains about removing an unknown source.
    if (!late) g_source_remove(timer);
    // Lateness and a closed window both count as true; run() tells the closed window apart by
    // destroyed_.
    return !viewDied_;
  }

  // FALSE lets GTK destroy the window, TRUE keeps it. Without a hook, or when the hook has no
  // question, it closes at once.
  static gboolean onDelete(GtkWidget*, GdkEvent*, GtkHost* self) {
    auto question = self->spec_->closeQuestion ? self->spec_->closeQuestion() : std::nullopt;
    if (!question) return FALSE;
    // The question goes in through "%s", so a percent sign in it is not read as a format.
    GtkWidget* box = gtk_message_dialog_new(GTK_WINDOW(self->window_),
                                            GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                            GTK_MESSAGE_WARNING, GTK_BUTTONS_YES_NO, "%s", question->c_str());
    gtk_window_set_title(GTK_WINDOW(box), self->spec_->title.c_str());
    g_object_ref(box);  // the close hook may destroy the window, and with it the box, meanwhile
    // Runs a loop of its own, in which posted calls such as close() still arrive.
    int answer = gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    g_object_unref(box);
    // The window went during the question, so GTK must not go on to destroy it again.
    if (self->destroyed_) return TRUE;
    // Dismissing the box without a choice is not a yes, so the window stays.
    return answer == GTK_RESPONSE_YES ? FALSE : TRUE;
  }

  // While the view is still starting there is no loop to quit; waitForView() then stops on the
  // flag.
  static void onDestroy(GtkWidget*, GtkHost* self) {
    self->destroyed_ = true;
    if (self->loop_) g_main_loop_quit(self->loop_);
  }

  // The page may use the clipboard without the user being asked.
  static gboolean onPermission(WebKitWebView*, WebKitPermissionRequest* request, GtkHost*) {
    if (!WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) return FALSE;  // the engine's default
    webkit_permission_request_allow(request);
    return TRUE;
  }

  // FALSE leaves the decision to WebKit, as for responses and for navigation within the page's
  // origin. Everything else is ignored here, and external targets go to openExternal. A new window
  // on the page's own origin is therefore refused without opening anywhere.
  static gboolean onPolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                           GtkHost* self) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
      return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    std::string uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    Navigation where = navigation(self->spec_->url, uri);
    if (where == Navigation::stay && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    webkit_policy_decision_ignore(decision);  // the own window has no second window
    if (where == Navigation::external && self->spec_->openExternal) self->spec_->openExternal(uri);
    return TRUE;
  }

  // The commit ends waitForView(). The self-test script runs after the first finished load only,
  // so a script that navigates or reloads doesn't start itself again.
  static void onLoad(WebKitWebView* view, WebKitLoadEvent event, GtkHost* self) {
    if (event == WEBKIT_LOAD_COMMITTED) self->started_ = true;
    if (event != WEBKIT_LOAD_FINISHED || self->navigated_) return;
    self->navigated_ = true;
    const std::string& script = self->spec_->selftest;
    if (!script.empty())
      webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                          nullptr, nullptr, nullptr);
  }

  static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, GtkHost* self) {
    self->started_ = true;  // the view runs; the page itself failed and says so
    // FALSE lets WebKit show its own error page.
    return FALSE;
  }

  // Matters only before the first load has committed or failed; a later end of the process doesn't
  // close the window.
  static void onTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, GtkHost* self) {
    if (!self->started_) self->viewDied_ = true;
  }

  ScreenSaverInhibit awake_;
  OutputWindow out_;
  // Borrowed from the caller of run().
  const WindowSpec* spec_ = nullptr;
  // Keeps its value after the window is destroyed, so destroyed_ has to be tested with it.
  GtkWidget* window_ = nullptr;
  GtkWidget* view_ = nullptr;
  GMainLoop* loop_ = nullptr;
  // Atomic because exists() may be polled from another thread while run() sets it.
  std::atomic<bool> made_{false};
  bool destroyed_ = false;
  bool started_ = false;    // the first load committed or failed
  bool viewDied_ = false;   // the page process ended before that
  bool navigated_ = false;  // the first navigation has finished
};

}  // namespace

// Making the host calls nothing in GTK; that starts with available() or run().
std::unique_ptr<UiHost> gtkHost() { return std::make_unique<GtkHost>(); }

}  // namespace app
