// The account flows that run through dialogs: sign-in, registration, password recovery and
// reset, e-mail verification, Google sign-in and sign-out.
#include "acc/account_manager.h"
#include "core/utf8.h"

namespace varnex::acc {

namespace {
using net::cloud_client;
template <typename T>
using result = async::async_result<T>;
}  // namespace

void account_manager::login() {
  end_login_dialog();  // at most one sign-in dialog at a time
  login_dialog* dialog = create_login_dialog();
  login_dialog_ = dialog;
  // Requests and answers for a dialog that has been ended are dropped.
  auto open = [this, dialog] { return login_dialog_ == dialog; };

  dialog->login_requested.connect(
      [this, dialog, open](const wstring& email, const wstring& password) {
        if (!open()) return;
        page_waiting_ = [dialog] { dialog->login_finished(); };
        flow_ = cloud_client().login(
            email, password, [this, dialog, open, email](const result<std::optional<wstring>>& r) {
              if (!open()) return;
              page_waiting_ = nullptr;
              if (r && r.value()) {
                const wstring key = *r.value();
                // Only a sign-in with the account's password proves the account that the
                // waiting Google identity is linked to.
                return save_credentials(dialog, email, key, link_code_);
              }
              if (r)
                display_error(u"Login Error", u"Invalid user email or password.");
              else
                display_error(u"Login Failed", u"Login failed: " + r.error());
              dialog->login_finished();
            });
      });

  dialog->register_requested.connect([this, dialog, open](const wstring& email, const wstring& name,
                                                          const wstring& password,
                                                          const wstring& invite_code) {
    if (!open()) return;
    page_waiting_ = [dialog] { dialog->register_finished(); };
    flow_ = cloud_client().register_user(
        email, name, password, invite_code, [this, dialog, open, email](const result<wstring>& r) {
          if (!open()) return;
          page_waiting_ = nullptr;
          if (r) {
            const wstring key = r.value();
            return save_credentials(dialog, email, key, std::nullopt);
          }
          display_error(u"Registration Failed", r.error());
          dialog->register_finished();
        });
  });

  dialog->google_login_requested.connect([this, dialog, open] {
    if (open()) start_google_login(dialog);
  });

  dialog->password_recovery_requested.connect([this, dialog, open](const wstring& email) {
    if (!open()) return;
    page_waiting_ = [dialog] { dialog->password_recovery_finished(false); };
    flow_ = cloud_client().request_password_recovery(
        email, [this, dialog, open](const result<bool>& r) {
          if (!open()) return;
          page_waiting_ = nullptr;
          if (!r)
            display_error(u"Password Recovery Failed",
                          u"Could not send password recovery email: " + r.error());
          dialog->password_recovery_finished(r.ok());
        });
  });

  dialog->password_reset_requested.connect([this, dialog, open](const wstring& code,
                                                                const wstring& password) {
    if (!open()) return;
    page_waiting_ = [dialog] { dialog->password_reset_finished(); };
    flow_ = cloud_client().reset_password(
        code, password, [this, dialog, open](const result<cloud_client::password_reset_result>& r) {
          if (!open()) return;
          page_waiting_ = nullptr;
          using status = cloud_client::password_reset_result::status_code;
          if (!r) {
            display_error(u"Password Reset Failed", u"Could not reset password: " + r.error());
          } else if (r.value().status == status::ok) {
            const auto credentials = r.value();
            return save_credentials(dialog, credentials.user_login, credentials.user_key,
                                    std::nullopt);
          } else if (r.value().status == status::invalid_code) {
            display_error(u"Password Reset Failed", u"Invalid recovery code.");
          } else {
            display_error(u"Password Reset Failed",
                          u"Recovery code has expired. Request a new code.");
          }
          dialog->password_reset_finished();
        });
  });
}

void account_manager::end_login_dialog() {
  google_pending_ = false;
  page_waiting_ = nullptr;
  link_code_.reset();
  if (login_dialog* dialog = std::exchange(login_dialog_, nullptr)) dialog->delete_later();
}

void account_manager::show_email_verification_dialog() {
  end_verification_dialog();
  email_verification_dialog* dialog = create_email_verification_dialog();
  verification_dialog_ = dialog;
  // While the sign-out question is open the dialog stays, but asks nothing of the service.
  auto open = [this, dialog] { return verification_dialog_ == dialog; };
  auto idle = [this, open] { return open() && !signing_out_; };

  dialog->submit_requested.connect([this, dialog, open, idle](const wstring& code) {
    if (!idle()) return;
    flow_ = cloud_client().verify_email(code, [this, dialog, open](const result<bool>& r) {
      if (!open()) return;
      if (r) {
        end_verification_dialog();
        return load_user_info();
      }
      display_error(u"Email Verification Failed", u"Email verification failed: " + r.error());
      dialog->verification_completed();
    });
  });

  dialog->resend_requested.connect([this, dialog, open, idle] {
    if (!idle()) return;
    flow_ = cloud_client().resend_verification_email([this, dialog, open](const result<bool>& r) {
      if (!open()) return;
      dialog->verification_resend_completed();
      if (r)
        display_info(u"Verification Email Sent",
                     u"A new verification email was sent. Please check your email and enter the "
                     u"verification code.");
      else
        display_error(u"Verification Email Failed",
                      u"Could not send verification email: " + r.error());
    });
  });

  // The dialog stays until the sign-out proceeds (which ends it): a cancelled question must
  // leave the user a window.
  dialog->logout_requested.connect([this, open] {
    if (open()) logout();
  });
}

void account_manager::end_verification_dialog() {
  if (email_verification_dialog* dialog = std::exchange(verification_dialog_, nullptr))
    dialog->delete_later();
}

void account_manager::start_google_login(login_dialog* dialog) {
  if (!oauth_) {
    display_error(u"Google Login Failed", u"Google login is not available.");
    return;
  }
  google_pending_ = true;
  // A link code of an earlier attempt belongs to another Google identity.
  link_code_.reset();
  // Replacing the connection leaves only the latest sign-in dialog listening.
  oauth_connection_ = oauth_->completed.connect(
      [this, dialog](const oauth_client::result& r) { send_oauth_code(dialog, r); });
  oauth_->start(to_utf8(cloud_client().url()) + "/api/auth/oauth/google/authorize", "redirect_url");
}

void account_manager::send_oauth_code(login_dialog* dialog, const oauth_client::result& r) {
  // One result per attempt, and only for the sign-in dialog still open: a late or repeated
  // redirect is dropped.
  if (dialog != login_dialog_ || !google_pending_) return;
  google_pending_ = false;
  if (!r) {
    display_error(u"Google Login Failed", u"Google login failed: " + from_utf8(r.error()));
    return;
  }
  const wstring code = from_utf8(r->code);
  if (r->type == oauth_client::oauth_code_type::link_code) {
    // Linking needs the account signed in, which nobody is while this dialog is open: the
    // link is sent once the user has signed in here with the account's password.
    link_code_ = code;
    display_info(u"Google Login",
                 u"This Google account belongs to an existing account. Sign in with your email "
                 u"and password to link it.");
    return;
  }
  auto open = [this, dialog] { return login_dialog_ == dialog; };
  flow_ = cloud_client().oauth_exchange(
      code, [this, dialog, open](const result<cloud_client::oauth_credentials>& answer) {
        if (!open()) return;
        if (!answer) {
          display_error(u"Google Login Failed", u"Google login failed: " + answer.error());
          // The exchange took the place of a page's request: that page may try again.
          if (auto owed = std::exchange(page_waiting_, nullptr)) owed();
          return;
        }
        const auto credentials = answer.value();
        save_credentials(dialog, credentials.user_login, credentials.user_key, std::nullopt);
      });
}

void account_manager::logout() {
  if (signing_out_) return;
  signing_out_ = true;
  // Callers sit inside signals of objects that the sign-out destroys (the main window's menu,
  // the account dialog): the session goes on a later turn. The owner's question (save,
  // discard, cancel) may answer from inside its own objects, so a further turn follows it.
  logout_step_ = queue_->post_action([this] {
    // The answer may come late, twice, or after this manager is gone: only its first call
    // while the question is still this manager's counts.
    confirm_logout(logout_question_.guard([this](bool proceed) {
      logout_question_.supersede();
      if (!proceed) {
        signing_out_ = false;
        return;
      }
      logout_step_ = queue_->post_action([this] { sign_out(); });
    }));
  });
}

void account_manager::sign_out() {
  ++session_;
  usage_timer_.reset();
  usage_request_.reset();
  usage_ = usage_info{};
  end_loading_dialog();
  end_login_dialog();
  end_verification_dialog();
  clear_session();
  settings_.drop_saves();
  // Credentials that a slow store hands over now would sign the next session in.
  credentials_load_.reset();
  // The credentials go before the service is told: the logout request has no time-out, and a
  // stalled one must not leave the key stored behind a dialog that cannot be closed.
  credentials().clear();
  cloud_client().set_user(wstring());
  cloud_client().set_api_key(wstring());
  logout_dialog* dialog = create_logout_dialog();
  flow_ = cloud_client().logout([this, dialog](const result<bool>&) {
    dialog->delete_later();
    email_.clear();
    name_.clear();
    signing_out_ = false;
    login();
  });
}

}  // namespace varnex::acc
