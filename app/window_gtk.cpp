// The own window on GTK 3 with a WebKitGTK view filling it.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <fmt/format.h>

#include <atomic>
#include <cmath>

#include "app/env.h"
#include "app/window.h"

namespace app {

namespace {

// How long making the view may take before the window goes on without it being ready.
constexpr guint kViewStartMs = 20000;

class GtkHost final : public UiHost {
 public:
  core::Result<std::string> available() override {
    return fmt::format("{}.{}.{}", webkit_get_major_version(), webkit_get_minor_version(), webkit_get_micro_version());
  }

  std::expected<void, HostError> run(const WindowSpec& spec) override {
    spec_ = &spec;
    if (!gtk_init_check(nullptr, nullptr)) return std::unexpected(HostError{HostError::window, displayProblem()});
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) return std::unexpected(HostError{HostError::window, "the display has no monitor"});
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    // GTK sizes are already in the monitor's scaled units; the font resolution carries
    // any further scaling the user asked for, as the system DPI does elsewhere.
    double resolution = gdk_screen_get_resolution(gdk_screen_get_default());
    Geometry g = windowGeometry({area.x, area.y, area.width, area.height},
                                resolution > 0 ? static_cast<int>(std::lround(resolution)) : 96);

    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), spec.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window_), g.window.w, g.window.h);
    gtk_window_move(GTK_WINDOW(window_), g.window.x, g.window.y);
    GdkGeometry hints{};
    hints.min_width = g.minW;
    hints.min_height = g.minH;
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);
    g_signal_connect(window_, "delete-event", G_CALLBACK(onDelete), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(onDestroy), this);
    made_ = true;

    if (!makeView()) {
      gtk_widget_destroy(window_);
      return std::unexpected(HostError{HostError::view, "the web view could not be made"});
    }
    gtk_widget_show_all(window_);
    gtk_window_present(GTK_WINDOW(window_));
    gtk_widget_grab_focus(view_);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view_), spec.url.c_str());
    if (!waitForView()) {
      if (!destroyed_) gtk_widget_destroy(window_);
      return std::unexpected(HostError{HostError::view, "the web view's page process ended at start"});
    }
    if (destroyed_) return {};  // closed by the user while the view started
    if (spec.ready) spec.ready();
    loop_ = g_main_loop_new(nullptr, FALSE);
    if (!destroyed_) g_main_loop_run(loop_);
    return {};
  }

  void show() override {
    post([this] {
      if (!window_ || destroyed_) return;
      gtk_window_deiconify(GTK_WINDOW(window_));
      gtk_window_present(GTK_WINDOW(window_));
    });
  }

  void close() override {
    post([this] {
      if (window_ && !destroyed_) gtk_widget_destroy(window_);
    });
  }

  void post(std::function<void()> fn) override {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(fn)),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }

  bool exists() const override { return made_; }

 private:
  static std::string displayProblem() {
    if (!envSet("DISPLAY") && !envSet("WAYLAND_DISPLAY")) return "no display: DISPLAY and WAYLAND_DISPLAY are unset";
    std::string name = envSet("WAYLAND_DISPLAY") ? envValue("WAYLAND_DISPLAY") : envValue("DISPLAY");
    return "can't open the display " + name;
  }

  bool makeView() {
    std::string data = (spec_->dataDir / "data").string(), cache = (spec_->dataDir / "cache").string();
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new("base-data-directory", data.c_str(),
                                                                        "base-cache-directory", cache.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    view_ = webkit_web_view_new_with_context(context);
    g_object_unref(context);
    if (!view_) return false;
    WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view_));
    webkit_settings_set_enable_developer_extras(settings, spec_->inspect);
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
    guint timer = g_timeout_add(
        kViewStartMs,
        [](gpointer late) -> gboolean {
          *static_cast<bool*>(late) = true;
          return G_SOURCE_REMOVE;
        },
        &late);
    while (!started_ && !viewDied_ && !destroyed_ && !late) g_main_context_iteration(nullptr, TRUE);
    if (!late) g_source_remove(timer);
    return !viewDied_;
  }

  static gboolean onDelete(GtkWidget*, GdkEvent*, GtkHost* self) {
    auto question = self->spec_->closeQuestion ? self->spec_->closeQuestion() : std::nullopt;
    if (!question) return FALSE;
    GtkWidget* box = gtk_message_dialog_new(GTK_WINDOW(self->window_),
                                            GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                            GTK_MESSAGE_WARNING, GTK_BUTTONS_YES_NO, "%s", question->c_str());
    gtk_window_set_title(GTK_WINDOW(box), self->spec_->title.c_str());
    g_object_ref(box);  // the close hook may destroy the window, and with it the box, meanwhile
    int answer = gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    g_object_unref(box);
    if (self->destroyed_) return TRUE;
    return answer == GTK_RESPONSE_YES ? FALSE : TRUE;
  }

  static void onDestroy(GtkWidget*, GtkHost* self) {
    self->destroyed_ = true;
    if (self->loop_) g_main_loop_quit(self->loop_);
  }

  static gboolean onPermission(WebKitWebView*, WebKitPermissionRequest* request, GtkHost*) {
    if (!WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) return FALSE;  // the engine's default
    webkit_permission_request_allow(request);
    return TRUE;
  }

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
    return FALSE;
  }

  static void onTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, GtkHost* self) {
    if (!self->started_) self->viewDied_ = true;
  }

  const WindowSpec* spec_ = nullptr;
  GtkWidget* window_ = nullptr;
  GtkWidget* view_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::atomic<bool> made_{false};
  bool destroyed_ = false;
  bool started_ = false;    // the first load committed or failed
  bool viewDied_ = false;   // the page process ended before that
  bool navigated_ = false;  // the first navigation has finished
};

}  // namespace

std::unique_ptr<UiHost> gtkHost() { return std::make_unique<GtkHost>(); }

}  // namespace app
