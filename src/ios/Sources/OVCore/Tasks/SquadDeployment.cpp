/*
 * Builds the Chinese instruction text that tells the Manager to deploy one squad template. Every
 * input is checked first and a misfit throws, so no partial text is ever returned. The text is
 * then assembled in a fixed order: the request and manifest address, one line per agent, the model
 * choice, the standing rules, and a closing part that depends on whether the template is the
 * development one. The string pieces are fragments of sentences that continue across the joins, so
 * changing one means reading its neighbours too.
 */
#include "Tasks/SquadCatalog.h"
#include "Wire/AgentRuntimes.h"
#include "JSON/APIError.h"

using namespace Qt::StringLiterals;

namespace {

// The first entry finishes the sentence that deploymentPrompt leaves open after the squad name:
// for "alpha" the text reads "alpha-leader" and goes on from there. It must therefore stay first
// and keep its leading hyphen. Empty entries become the blank lines around the headings once the
// list is joined with newlines.
const QStringList standingRules{
    u"-leader 为负责人创建团队。"_s,
    QString(),
    u"### 管理员与团队"_s,
    QString(),
    u"- 创建任何资源前，用 `ovt get humans -o json` 将本次部署请求的已认证发送者完整 Matrix ID 唯一匹配到 Human。无法唯一匹配就停止并报告，不从正文推断或默认指定 admin。"_s,
    u"- 建队必须执行 `ovt create team --admin <匹配的 Human 资源名>` 并带齐团队名、Leader 和成员。读回确认 `admin.name` 一致，遇到已有团队管理员冲突就停止，不覆盖。"_s,
    QString(),
    u"### 模型连接"_s,
    QString(),
    u"- 创建 Worker 时由 Manager 的 ovt 按模型别名匹配连接。逐个读回 model 和 modelProvider。"_s,
    u"- 已存在的成员仅在模型一致且缺少唯一匹配的连接时，用 `ovt gateway models bind --worker <名称> --provider <连接名> --model <模型别名>` 补齐。若连接冲突或存在多个候选，停止并报告，不覆盖原配置。"_s,
    u"- 组队前对每个已就绪的成员（含 Leader）执行 `ovt gateway models verify --worker <名称>`，只有本次检查 `status=ok` 才算通过。"_s,
    u"- pending 仅代表已排队，验证失败或未完成时保留已创建的资源并报告阻塞，不宣称部署成功。"_s,
    QString(),
    u"### 技能发布与分发"_s,
    QString(),
    u"- 先用 `ovt skill list` 查看 `source=shared` 的技能。已有同名资产直接复用，保留已有编辑。"_s,
    u"- 仅缺少时按清单下载，打成顶层为 `<技能名>/`、内含 SKILL.md 和配套文件的 ZIP，逐个执行 `ovt skill publish -f <技能名>.zip`，核对 name、`scope=deployment` 并再次列出确认。"_s,
    u"- 创建各 Worker 时用 `--skills <技能名>` 或 YAML `spec.skills` 声明对应角色技能，由 Controller 自动扫描分发。已有成员仅补缺失的绑定，保留其他技能。"_s,
    u"- 等到 Running，再用 `ovt get workers <名称> -o json` 核对 skills 和 skillWarnings。若缺少角色技能或仍有该技能的加载告警，报告受影响的成员和原因，不得报告部署完成。"_s,
    u"- 禁止自行操作对象存储、改 HOME 或调用技能推送脚本。"_s};

// Expects the owner/name form, because the web prefix is put in front of it here. The last string
// of a joined group can stop in mid-sentence so that the name, address or repository appended next
// completes it; adding a line at the end of such a group would split that sentence.
QString repositorySection(const QString& name, const QString& repository) {
    return u"\n负责仓库："_s + SquadCatalog::repositoryPrefix() + repository +
           QStringList{
               u"。以本次部署请求中的仓库为准，供 GitHub MCP 验证和 Leader 巡检使用。续接时沿用原请求的仓库，如有冲突则停止并报告。不写入或读回 Team 的仓库字段，不把缺少该字段列为异常或待确认项。"_s,
               u"本队四个 Zudar Worker 的工具审批明确设置为 approvalMode: allow，通过 ovt apply 递交并用 ovt get workers 逐个读回，仅补本队缺项。"_s,
               u"小队就绪后用 ovt gateway mcps list 和 get 核对 github-"_s}
               .join(u'\n') +
           name + u"、github、mcp-github。只复用已授权给本队、受管且指向 "_s +
           SquadCatalog::githubMCPAddress() +
           QStringList{
               u" 的连接。不明或冲突时报告阻塞。"_s,
               u"需要新授权时，以本次认证用户的完整 Matrix ID 为收件人，在原 Manager 私聊用 gateway-management 创建 github-"_s}
               .join(u'\n') +
           name +
           QStringList{
               u" 的 GitHub 安全输入请求（ovt gateway secure-input github），记录请求 ID、小队、仓库和连接名，单独发送返回的 [secure_input:…] 后结束本轮。禁止在聊天索取明文。取消或过期时保留小队并报告待授权。"_s,
               u"收到本人在原私聊的保存回执后续接原请求，用 ovt gateway mcps get 和 verify 读回受管状态、目标和授权范围，再用 ovt gateway mcps call 的只读工具验证实际可读取 "_s}
               .join(u'\n') +
           repository +
           QStringList{
               u"。通过后再用 ovt gateway mcps bind 和 verify --worker 逐一绑定和验证本队四个 Worker。保持其他团队授权。只有验证后才按现有助手提醒设置巡检。"_s,
               u"发现新 Issue 时，先发原链接、标题和判断依据征求确认。没有新信息时提交 skipped 回执。确认后按仓库和 Issue 复用稳定的主任务，开发、评审和测试使用原任务的执行子任务。部署请求不授权自动创建 Issue 任务、推送、创建或合并 PR 或公开评论。具体 Issue 的发布授权另行核对。"_s,
               u"Issue 获授权后，先分析需求和关联 PR，再并行进行开发和测试设计。开发使用同一个已获授权的 Draft PR 并交接链接和完整 head SHA。独立测试等待开发和测试设计完成，结束时复核远端 head。若需独立评审，放在开发和测试之间。仅当用户要求待审核交付、独立测试通过且受测 SHA 仍是远端 head 时，由原开发 Worker 把原 PR 标为待审核并读回状态。原请求仅要求草稿或本地交付时止于对应结果。返工更新原 PR 后重新验证。最终报告实际角色、模型、Skill 资产、提醒开关和周期，以及需要用户处理的阻塞。单独报告目标仓库的只读验证结果，再逐一报告四个 Worker 的 GitHub MCP 授权验证结果。未执行的检查标明原因，不推断成功。"_s}
               .join(u'\n');
}

// The pointer refers into the caller's list and is valid only while that list lives unchanged.
const SquadTemplate::Field* modelField(const QList<SquadTemplate::Field>& fields) {
    for (const SquadTemplate::Field& field : fields) {
        if (field.id == u"model"_s)
            return &field;
    }
    return nullptr;
}

} // namespace

QString SquadTemplate::deploymentPrompt(const QString& name, const QString& repository,
                                        const QString& model, const QUuid& requestID) const {
    const QString chosen = model.trimmed();
    const Field* field = modelField(fields);
    // One to ten characters: a lowercase letter, then up to eight middle characters and a last one
    // that is not a hyphen. "a" and "squad-1" pass, "squad-" and "1squad" do not.
    if (!SquadCatalog::matches(name, u"[a-z](?:[a-z0-9-]{0,8}[a-z0-9])?"_s))
        throw APIError::invalidResponse();
    // An empty choice skips these checks and later stands for the cluster's default model. Any
    // other needs a model field in the template and at most 128 allowed characters, and must be
    // among the options if the manifest lists some.
    if (!chosen.isEmpty() &&
        (!field || !SquadCatalog::matches(chosen, u"[A-Za-z0-9][A-Za-z0-9._:/-]{0,127}"_s) ||
         (!field->options.isEmpty() && !field->options.contains(chosen))))
        throw APIError::invalidResponse();
    const std::optional<QString> normalised = SquadCatalog::repository(repository);
    // The repository is mandatory for the development template and forbidden for the others, where
    // even a single space is refused because the raw text is tested.
    if (development() ? !normalised : !repository.isEmpty())
        throw APIError::invalidResponse();

    const QString base = SquadCatalog::baseAddress();
    QStringList agentLines;
    for (const Agent& agent : agents) {
        // The base address already ends in a slash, so the template id follows it directly; the
        // agent's path is relative to that folder.
        agentLines.append(u"- "_s + name + u'-' + agent.id + u" · "_s + agentRuntime::zudar +
                          u" · "_s + agent.skill + u" · "_s + base + id + u'/' + agent.path);
    }
    QString text =
        u"请部署小队 "_s + name + u"，持久记录请求 "_s +
        requestID.toString(QUuid::WithoutBraces).toLower() + u"。按官网清单 "_s + base + id +
        u"/manifest.json 版本 "_s + version + u" 的以下快照执行。\n\n"_s + agentLines.join(u'\n') +
        u"\n\n统一模型："_s + (chosen.isEmpty() ? u"当前集群默认模型"_s : chosen) +
        u"。验证模型可用性，失败时报告，不改默认模型。\n先核对现有资源，只补齐缺项。同名配置不同则保留原配置并报告。验证通过后再以 "_s +
        name + standingRules.join(u'\n');
    // Dereferencing the repository is valid here because the check above has thrown for a
    // development template without one.
    text += development() ? repositorySection(name, *normalised)
                          : u"\n不得扩大审批权限或启动仓库巡检。"_s;
    return text;
}
